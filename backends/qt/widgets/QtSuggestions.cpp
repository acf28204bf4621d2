/*
 * Fetches search suggestions over HTTP and shows them as a list under the search field.
 * QtSuggestionSource sends each request through its own network manager and keeps the live replies
 * in open_ so that cancelAll can abort them. When a reply finishes, its body is parsed with
 * suggestionLabels, and the typed text and its labels go to the answer handler; any failure gives
 * an empty list. QtSuggestionList keeps the last labels, sizes its frame from top_ to fit one row
 * per label, and reports a clicked row to the pick handler once the click's own events are done.
 */
#include "backends/qt/widgets/QtSuggestions.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScrollBar>
#include <QUrl>

namespace terrabo {
namespace {

// An answer holds at most twenty short labels.
constexpr qint64 kMaxAnswerBytes = 64 * 1024;
// Set as the manager's transfer timeout; a reply that runs out of time finishes with an error, so
// its handler passes on no labels.
constexpr int kTimeoutMs = 5000;

// Rows as tall as the field's pill, in the field's colours; lengths in points.
constexpr float kRowPoints = 24.0f;
// Must agree with the style sheet's item height of 24px and padding of 3px, because setLabels and
// rowFrame work out geometry from these constants, not from the widget.
constexpr float kPaddingPoints = 3.0f;
constexpr const char* kListStyle =
    "QListWidget { background: #f7f8fb; border: 1px solid #b9c0cc; border-radius: 10px;"
    " padding: 3px; color: black; outline: none; }"
    "QListWidget::item { height: 24px; padding: 0px 6px; border-radius: 7px; }"
    "QListWidget::item:selected { background: #3d7be0; color: white; }";
constexpr double kListFontPoints = 11.5;

} // namespace

// Anything that is not a JSON array gives no labels, and entries without a non-empty string label
// are skipped, so [{"label":"a"},{},3] gives only a.
std::vector<std::string> suggestionLabels(const QByteArray& json) {
    std::vector<std::string> labels;
    const QJsonDocument doc = QJsonDocument::fromJson(json);
    if (!doc.isArray())
        return labels;
    for (const QJsonValue& v : doc.array()) {
        const QString label = v.toObject().value(QStringLiteral("label")).toString();
        if (!label.isEmpty())
            labels.push_back(label.toStdString());
    }
    return labels;
}

QtSuggestionSource::QtSuggestionSource() {
    network_.setTransferTimeout(kTimeoutMs);
}

QtSuggestionSource::~QtSuggestionSource() {
    cancelAll();
}

void QtSuggestionSource::request(const std::string& text, const std::string& url) {
    QNetworkRequest request(QUrl::fromEncoded(QByteArray::fromStdString(url)));
    QNetworkReply* reply = network_.get(request);
    // Held as a QPointer so that cancelAll can skip a reply that is already deleted.
    open_.emplace_back(reply);
    QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply, text] {
        reply->deleteLater();
        // Drops this reply, and any other whose pointer Qt has already cleared.
        std::erase_if(open_,
                      [reply](const QPointer<QNetworkReply>& r) { return !r || r == reply; });
        std::vector<std::string> labels;
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // A network error, a status other than 200 or a body over kMaxAnswerBytes all leave labels
        // empty, but the handler is still called, so every finished request gets an answer for its
        // text.
        if (reply->error() == QNetworkReply::NoError && status == 200 &&
            reply->bytesAvailable() <= kMaxAnswerBytes)
            labels = suggestionLabels(reply->read(kMaxAnswerBytes));
        if (answer_)
            answer_(text, std::move(labels));
    });
}

void QtSuggestionSource::cancelAll() {
    // Swapping first leaves open_ empty before any reply is touched, and disconnect removes the
    // finished handler, so an aborted reply reports no answer.
    std::vector<QPointer<QNetworkReply>> open;
    open.swap(open_);
    for (const QPointer<QNetworkReply>& reply : open) {
        if (!reply)
            continue;
        reply->disconnect();
        reply->abort();
        reply->deleteLater();
    }
}

QtSuggestionList::QtSuggestionList(Rect frame)
    : WidgetView<SuggestionList>(new QListWidget), top_(frame) {
    QListWidget* l = list();
    // A tap on the list must not take the keyboard from the field: that
    // would end the edit before the pick.
    l->setFocusPolicy(Qt::NoFocus);
    l->viewport()->setFocusPolicy(Qt::NoFocus);
    l->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    l->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    l->setSelectionMode(QAbstractItemView::SingleSelection);
    l->setTextElideMode(Qt::ElideRight);
    l->setWordWrap(false);
    l->setUniformItemSizes(true);
    setPointStyleSheet(l, QString::fromLatin1(kListStyle));
    setPointFontSize(l, kListFontPoints);
    // Picked after the tap's own events are over: the pick ends the edit,
    // which takes the list away.
    QObject::connect(
        l, &QListWidget::itemClicked, l,
        [this](QListWidgetItem* item) {
            const int row = list()->row(item);
            // A negative row is never passed to the handler.
            if (pick_ && row >= 0)
                pick_(row);
        },
        Qt::QueuedConnection);
    setFrame(frame);
    l->hide();
}

void QtSuggestionList::setLabels(const std::vector<std::string>& labels) {
    labels_ = labels;
    QListWidget* l = list();
    if (!l)
        return;
    l->clear();
    for (const std::string& label : labels)
        l->addItem(QString::fromStdString(label));
    Rect frame = top_;
    // One row per label, plus padding and a one-point border on each side: three labels give 24*3
    // + 6 + 2 = 80 points, and no labels give 8.
    frame.height = kRowPoints * static_cast<float>(labels.size()) + 2 * kPaddingPoints + 2;
    setFrame(frame);
    // Shown only while it has labels and a parent widget, so a list not yet added stays hidden.
    l->setVisible(!labels.empty() && l->parentWidget());
    if (!labels.empty())
        l->raise();
}

void QtSuggestionList::setHighlighted(int row) {
    QListWidget* l = list();
    if (!l)
        return;
    // A row out of range clears the current row; a negative row also clears the selection, which
    // is what highlighted() reads.
    if (row < 0 || row >= l->count())
        l->setCurrentRow(-1);
    else
        l->setCurrentRow(row);
    if (row < 0)
        l->clearSelection();
}

int QtSuggestionList::highlighted() const {
    QListWidget* l = list();
    if (!l || l->selectedItems().isEmpty())
        return -1;
    return l->row(l->selectedItems().front());
}

Rect QtSuggestionList::rowFrame(int row) const {
    Rect r = frame();
    // Rows start below the one-point border and the three-point padding: row 2 begins at the
    // frame's y + 4 + 48 = y + 52.
    r.y += kPaddingPoints + 1 + kRowPoints * static_cast<float>(row);
    r.height = kRowPoints;
    return r;
}

} // namespace terrabo
