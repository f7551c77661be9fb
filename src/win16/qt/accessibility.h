// What assistive technology reads of the program's windows, through the toolkit's
// accessibility (the desktop's accessibility bus): a frame's client area offers the
// texts its paints drew as lines of static text, static controls are static text, a
// message box is an alert named by its caption that says its text.
#pragma once

#include <QString>
#include <QWidget>

namespace win16::qt {

// Once the application is made.
void InstallAccessibility();

// A name as assistive technology reads it: without the "&" that marks a mnemonic.
QString WithoutMnemonic(const QString& text);

// The frame's drawn texts changed: their lines are told of it.
void AnnounceDrawnText(QWidget* client);

}  // namespace win16::qt
