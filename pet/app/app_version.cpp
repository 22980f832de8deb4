/*
 * Gives callers the version text of PEMMO_VERSION through one function.
 */
#include "pet/app/app_version.h"

namespace pemmo {

const char* appVersion()
{
    return PEMMO_VERSION;
}

}
