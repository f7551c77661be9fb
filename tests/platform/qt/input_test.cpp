// What the toolkit tells of the pointer reaches the program's input as it is meant: a
// position it has not seen yet comes as infinity when a box opens before the first move.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QWidget>
#include <limits>

#include "qt/input.h"

namespace {

// The sanitizers' build stops on a conversion of infinity to a screen position.
TEST(Input, AnEntryFromNowhereIsTakenWithoutAPosition) {
    win16::qt::InstallInputFilter();
    QWidget widget;
    const qreal far = std::numeric_limits<qreal>::infinity();
    const QPointF nowhere(far, far);
    QEnterEvent entry(QPointF(1, 1), QPointF(1, 1), nowhere);
    QApplication::sendEvent(&widget, &entry);
}

}  // namespace
