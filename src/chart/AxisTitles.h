#pragma once

#include <QString>

// The title of the axis that carries F1 (f1 true) or F2, as the rulers and the exported chart
// show it, in the user's language.
QString AxisTitle(bool f1);
