#pragma once

#include "tests/support/scoped_env.h"

#include <QByteArray>

namespace pemmo::test {

// The program's cloud services, all at one server's address, set in the environment as
// a user's settings would set them, for the life of the guard; the program's windows
// started meanwhile find them there too.
struct ServicesAt {
    explicit ServicesAt(const QByteArray& base)
        : identity("PEMMO_IDENTITY_URL", base)
        , store("PEMMO_STORE_URL", base)
        , backend("PEMMO_BACKEND_URL", base)
        , project("PEMMO_CLOUD_PROJECT", "pemmo-test")
    {
    }

    ScopedEnv identity;
    ScopedEnv store;
    ScopedEnv backend;
    ScopedEnv project;
};

}
