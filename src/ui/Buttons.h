#pragma once

#include <QCheckBox>
#include <QObject>
#include <QPushButton>
#include <QString>

// How Enter treats a push button of a dialog. Off: it presses the button only when that is
// the dialog's default. Qt's own choice: it also presses the button that has the focus.
enum class AutoDefault : bool { Off, QtChoice };

// A push button of parent (Button: QPushButton or a class derived from it) with an object
// name and text.
template <class Button = QPushButton>
Button* MakePushButton(QWidget* parent, const QString& name, const QString& text,
                       AutoDefault autoDefault = AutoDefault::Off)
{
    auto* button = new Button(text, parent);
    button->setObjectName(name);
    if (autoDefault == AutoDefault::Off)
        button->setAutoDefault(false);
    return button;
}

// The same, its clicks running slot on receiver.
template <class Button = QPushButton, class Receiver, class Slot>
Button* MakePushButton(QWidget* parent, const QString& name, const QString& text, const Receiver* receiver,
                       Slot slot, AutoDefault autoDefault = AutoDefault::Off)
{
    Button* button = MakePushButton<Button>(parent, name, text, autoDefault);
    QObject::connect(button, &QPushButton::clicked, receiver, slot);
    return button;
}

// A check box without a caption, so it draws its own focus frame: the box with 3 pixels of
// face colour left, above and below it and 2 to its right, and the focus rectangle 1 pixel
// inside. A click anywhere on it toggles it.
class ShowBox final : public QCheckBox {
public:
    explicit ShowBox(QWidget* parent) : QCheckBox(parent) {}

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QSize IndicatorSize() const;
};

// A push-like check button that does not toggle itself when clicked: its owner decides.
class ManualCheckButton final : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    void nextCheckState() override {}
};

// A push button whose caption wraps onto several lines.
class WrappingButton final : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent*) override;
};
