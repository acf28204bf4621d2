// The field's own caret: drawn only while it is edited without Qt's focus (a
// window that is never the active one, as under Wayland), blinking.
#include "backends/qt/widgets/CaretLineEdit.h"
#include "../ui/QtApp.h"

#include <QImage>

#include <gtest/gtest.h>

namespace terrabo {
namespace {

// Pixels of the field's picture that differ from another picture.
int differing(const QImage& a, const QImage& b) {
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

TEST(CaretLineEdit, OnlyAnEditedFieldBlinksACaret) {
    test::qtApp();
    CaretLineEdit field;
    field.resize(170, 40);
    field.setText(QStringLiteral("Par"));
    ASSERT_FALSE(field.hasFocus());
    const QImage idle = field.grab().toImage();
    EXPECT_FALSE(field.ownCaretShown());

    field.setEditing(true);
    EXPECT_TRUE(field.ownCaretShown());
    const QImage shown = field.grab().toImage();
    EXPECT_GT(differing(idle, shown), 5) << "a caret is drawn";

    field.blink();
    EXPECT_FALSE(field.ownCaretShown());
    EXPECT_EQ(differing(idle, field.grab().toImage()), 0) << "and blinks off";
    field.insert(QStringLiteral("i"));
    EXPECT_TRUE(field.ownCaretShown()) << "typing shows it at once";

    field.setEditing(false);
    EXPECT_FALSE(field.ownCaretShown());
    field.setText(QStringLiteral("Par"));
    EXPECT_EQ(differing(idle, field.grab().toImage()), 0) << "no caret once the edit ended";
}

} // namespace
} // namespace terrabo
