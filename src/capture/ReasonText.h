#pragma once

#include <QString>

#include <string>

// A reason that a layer without Qt gave in English (the decoder's, a capture error's text):
// in the user's language where the translation knows it or its form, otherwise as it is.
QString ReasonText(const std::string& reason);

// The text of a capture error code, in the user's language.
QString CaptureErrorMessage(int code);
