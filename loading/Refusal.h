#pragma once

#include <QString>

// Why nothing was opened: the headline and the text the user reads, and the path it
// concerns (empty when none does). The open request, the loader and the 3D launcher all
// refuse with it.
struct Refusal {
    QString messageText;
    QString informativeText;
    QString path;
};
