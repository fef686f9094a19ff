#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

// Marks an English text made in a layer without Qt for the translation tools: lupdate reads
// SG_TR_NOOP as QT_TRANSLATE_NOOP. The text stays English here; the user interface looks it up
// in `context` where it shows it (QCoreApplication::translate).
#define SG_TR_NOOP(context, text) text

// A marked form with its parts put in for %1, %2, ... (up to %9), as QString::arg would: the
// English text that a user interface can match back to its form and translate.
inline std::string FillText(std::string_view form, std::initializer_list<std::string_view> parts)
{
    std::string text;
    for (std::size_t i = 0; i < form.size(); ++i) {
        const std::size_t n = i + 1 < form.size() ? static_cast<std::size_t>(form[i + 1] - '1') : parts.size();
        if (form[i] == '%' && n < parts.size()) {
            text += parts.begin()[n];
            ++i;
        } else {
            text += form[i];
        }
    }
    return text;
}
