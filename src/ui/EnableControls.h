#pragma once

#include <QWidget>

#include <initializer_list>

// Enables or disables each of a group of controls; missing ones are skipped.
inline void EnableControls(std::initializer_list<QWidget*> controls, bool enable)
{
    for (QWidget* control : controls)
        if (control)
            control->setEnabled(enable);
}
