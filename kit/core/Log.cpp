/*
 * Defines the viewer's logging categories, each enabled from info messages up.
 */
#include "kit/core/Log.h"

Q_LOGGING_CATEGORY(qxKit, "qx.kit", QtInfoMsg)
Q_LOGGING_CATEGORY(qxLoading, "qx.loading", QtInfoMsg)
Q_LOGGING_CATEGORY(qxRender, "qx.render", QtInfoMsg)
Q_LOGGING_CATEGORY(qxUi, "qx.ui", QtInfoMsg)
Q_LOGGING_CATEGORY(qxClut, "qx.clut", QtInfoMsg)
