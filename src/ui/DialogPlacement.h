#pragma once

#include <QPoint>

class QDialog;
class QWidget;

// Whether a window may choose its own place on the screen. Not on Wayland: there the
// compositor places every window and a move() is ignored.
bool WindowsPlaceThemselves();

// Where windows cannot place themselves: turns dialog into a panel of owner's, drawn over
// owner's contents with an edge of its own, taking the keyboard when it shows. Place it
// with MoveInside.
void EmbedDialog(QDialog& dialog, QWidget& owner);

// Moves a child widget to `at` in its parent's coordinates, kept inside the parent where it
// fits.
void MoveInside(QWidget& child, QPoint at);
