// A small program the keyring tests start on a session bus and display of their own: it
// keeps a secret as the pet keeps its refresh token, twice, and says where it went.
#include "toolkit/secret_vault.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: vault_writer FOLDER NAME SECRET\n");
        return 2;
    }
    const std::unique_ptr<pemmo::SecretVault> vault = pemmo::SecretVault::open(QString::fromLocal8Bit(argv[1]));
    const bool first = vault->write(argv[2], argv[3]);
    // A rotated token is written again: it must not ask for the keyring's password again.
    const bool second = vault->write(argv[2], std::string(argv[3]) + "2");
    std::printf("kept=%d,%d\nplace=%s\nread=%s\n", first, second, vault->place(argv[2]).c_str(),
        vault->read(argv[2]).value_or("").c_str());
    return 0;
}
