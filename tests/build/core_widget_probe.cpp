// Stands for a core file that reaches for a widget: it must not compile.
#include <QtWidgets/QLabel>

int probe()
{
    return 0;
}
