#pragma once

#include <QLoggingCategory>

// Logging categories of the viewer. Diagnostic lines are debug lines, off unless enabled
// (QT_LOGGING_RULES="qx.*.debug=true").
Q_DECLARE_LOGGING_CATEGORY(qxKit)
Q_DECLARE_LOGGING_CATEGORY(qxLoading)
Q_DECLARE_LOGGING_CATEGORY(qxRender)
Q_DECLARE_LOGGING_CATEGORY(qxUi)
Q_DECLARE_LOGGING_CATEGORY(qxClut)
