// The program's texts are never markup: where the toolkit would take a text as rich
// text or read signs in it, the text is passed so that it shows as it is.
#pragma once

#include <QString>

namespace win16::qt {

// A window title as the toolkit needs it to show this text: its "[*]" would otherwise be
// taken for the modified mark and dropped.
QString PlainTitle(const QString& text);

// Every tooltip of the program's is shown as plain text, whatever it looks like.
void InstallPlainToolTips();

}  // namespace win16::qt
