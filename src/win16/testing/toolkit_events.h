// The toolkit's entry points for window-system events made up by a test (its own test
// library declares them the same way). Only the test library calls them.
#pragma once

#include <QEvent>
#include <QPointF>
#include <QString>
#include <QWindow>
#include <QtGlobal>

Q_GUI_EXPORT void qt_handleMouseEvent(QWindow* window, const QPointF& local, const QPointF& global,
                                      Qt::MouseButtons state, Qt::MouseButton button, QEvent::Type type,
                                      Qt::KeyboardModifiers mods, int timestamp);
Q_GUI_EXPORT void qt_handleKeyEvent(QWindow* window, QEvent::Type t, int k, Qt::KeyboardModifiers mods,
                                    const QString& text = QString(), bool autorep = false, ushort count = 1);
