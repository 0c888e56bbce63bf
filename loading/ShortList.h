#pragma once

#include <QString>
#include <QStringList>

// The items for a message, comma-separated: the first five, then how many more, so that a
// folder of thousands of bad files still gives a readable alert.
QString shortList(const QStringList& items);
