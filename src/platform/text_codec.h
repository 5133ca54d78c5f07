// Conversion between the engine's 8-bit text (Windows-1252) and QString, for the places where engine text
// meets Qt: windows, dialogs, the clipboard.
#pragma once

#include <string>

#include <QString>

namespace qor::platform {

// Decodes Windows-1252 bytes. Every byte maps to one character; the five bytes that Windows-1252 leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the control characters of the same code, so any byte
// string survives a round trip.
QString FromWindows1252(const std::string& text);

// Encodes to Windows-1252. A character that Windows-1252 cannot hold becomes "?" (one per character; a
// surrogate pair counts as one character).
std::string ToWindows1252(const QString& text);

}  // namespace qor::platform
