/*
 * Defines the log category the header declares, under its configured name.
 */
#include "Platform/core/Logging.h"

Q_LOGGING_CATEGORY(lcPlatform, "corvina.platform")
