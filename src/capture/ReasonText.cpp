#include "capture/ReasonText.h"

#include "capture/CaptureErrors.h"
#include "decode/SoundDecoder.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <vector>

namespace {

// A form as a pattern that matches its filled-in texts, each part captured in order.
struct ReasonForm {
    const char* form;
    QRegularExpression pattern;
};

const std::vector<ReasonForm>& Forms()
{
    static const std::vector<ReasonForm> forms = [] {
        static const QRegularExpression part(QStringLiteral("%[1-9]"));
        std::vector<ReasonForm> list;
        for (const char* form : DecodeReasonForms) {
            const QString text = QString::fromUtf8(form);
            QString pattern = QStringLiteral("^");
            qsizetype at = 0;
            for (auto m = part.globalMatch(text); m.hasNext();) {
                const auto hit = m.next();
                pattern += QRegularExpression::escape(text.mid(at, hit.capturedStart() - at))
                           + QStringLiteral("(.*)");
                at = hit.capturedEnd();
            }
            pattern += QRegularExpression::escape(text.mid(at)) + QStringLiteral("$");
            list.push_back({form, QRegularExpression(pattern, QRegularExpression::DotMatchesEverythingOption)});
        }
        return list;
    }();
    return forms;
}

} // namespace

QString ReasonText(const std::string& reason)
{
    const QString english = QString::fromStdString(reason);
    for (const char* context : {"Reasons", "CaptureErrors"}) {
        const QString shown = QCoreApplication::translate(context, reason.c_str());
        if (shown != english)
            return shown;
    }
    for (const ReasonForm& form : Forms()) {
        const QRegularExpressionMatch match = form.pattern.match(english);
        if (!match.hasMatch())
            continue;
        // One pass, so that a part holding "%2" is not taken for a place of its own.
        const QString translated = QCoreApplication::translate("Reasons", form.form);
        QString shown;
        for (qsizetype i = 0; i < translated.size(); ++i) {
            const int n = i + 1 < translated.size() ? translated[i + 1].digitValue() : -1;
            if (translated[i] == QLatin1Char('%') && n >= 1 && n <= match.lastCapturedIndex()) {
                shown += match.captured(n);
                ++i;
            } else {
                shown += translated[i];
            }
        }
        return shown;
    }
    return english;
}

QString CaptureErrorMessage(int code)
{
    return QCoreApplication::translate("CaptureErrors", CaptureErrorText(code));
}
