/*
 * Finds and loads the web engine module on first use and hands out views made through its exported
 * entry point. entryPoint tries candidate paths in order: the TERRABO_WEBENGINE_MODULE environment
 * variable, the executable's own directory, ../lib/terrabo beside it, then a path fixed at build
 * time. The result sits in a function-local static, so the search and its log line happen once,
 * and when it failed every later createWebEngineView returns null without searching again.
 */
#include "backends/qt/widgets/WebEngineModule.h"

#include "platform/Log.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

#include <cstdlib>

#ifndef TERRABO_WEBENGINE_MODULE
// Empty unless set when building; an empty candidate is skipped in the loop.
#define TERRABO_WEBENGINE_MODULE ""
#endif

namespace terrabo {
namespace {

CreateWebEngineViewFunction entryPoint() {
    static CreateWebEngineViewFunction create = []() -> CreateWebEngineViewFunction {
        QStringList candidates;
        if (const char* env = std::getenv("TERRABO_WEBENGINE_MODULE"))
            candidates << QString::fromLocal8Bit(env);
        const QString here = QCoreApplication::applicationDirPath();
        candidates << here + "/libterrabo_webengine.so"
                   << here + "/../lib/terrabo/libterrabo_webengine.so"
                   << QStringLiteral(TERRABO_WEBENGINE_MODULE);
        QString errors;
        for (const QString& path : candidates) {
            if (path.isEmpty() || !QFile::exists(path))
                continue;
            // QLibrary's destructor does not unload the library, so the resolved function stays
            // callable after `module` goes out of scope.
            QLibrary module(path);
            if (auto f = reinterpret_cast<CreateWebEngineViewFunction>(
                    module.resolve(kWebEngineModuleEntry)))
                return f;
            // Only reached for a file that exists but cannot be loaded or lacks the entry, so the
            // log says why each such file failed.
            errors += " " + module.errorString();
        }
        logLine("the web engine module could not be loaded:%s",
                errors.isEmpty() ? " not found" : qPrintable(errors));
        return nullptr;
    }();
    return create;
}

} // namespace

std::unique_ptr<WebEngineView> createWebEngineView(QWidget* parent,
                                                   std::function<void()> finished) {
    CreateWebEngineViewFunction create = entryPoint();
    if (!create)
        return nullptr;
    // The module allocates the view with new; ownership of that object passes to the unique_ptr
    // here.
    return std::unique_ptr<WebEngineView>(create(parent, std::move(finished)));
}

} // namespace terrabo
