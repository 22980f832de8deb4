/*
 * Turns a failed cloud request into advice for the user while its technical text goes to the log.
 * told() takes a failure, asks sentence() for advice chosen by the failure's code, logs the
 * failure's own text after passing it through withoutQueries, and returns only the caller's
 * opening words plus the advice. Sentences that point the user at the settings take the path from
 * settingsFile(), which shortens it through shownPath(). Nothing is kept between calls.
 */
#include "pet/services/cloud/cloud_sentences.h"

#include "pet/services/cloud/cloud_requests.h"
#include "pet/services/service_settings.h"

#include <QDir>
#include <charconv>

namespace pemmo::cloudtext {

namespace {

std::optional<int> statusOf(const Failure& failure)
{
    int status = 0;
    // The HTTP status sits in the message when the code is "status"; otherwise the code itself is
    // tried as a number, so a code of "503" gives 503 as well.
    const std::string& text = failure.code == "status" ? failure.message : failure.code;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), status);
    // from_chars stops at the first character that is no digit, so "404 Not Found" gives 404,
    // while "timeout", an empty text or a number too large for int gives nothing.
    if (error != std::errc() || end == text.data())
        return std::nullopt;
    return status;
}

}

std::string settingsFile()
{
    return shownPath(ServiceSettings::standardPath().toStdString());
}

std::string shownPath(const std::string& path)
{
    const std::string home = QDir::homePath().toStdString();
    // The slash after the home folder keeps a neighbour apart: with home /home/ann, /home/ann/x
    // becomes ~/x, but /home/anna/x stays whole.
    if (!home.empty() && home != "/" && path.starts_with(home + "/"))
        return "~" + path.substr(home.size());
    return path;
}

std::string noCloud()
{
    return "No cloud server is set. To back up your pets, name one in " + settingsFile()
        + " (identity, store and backend, each an address such as https://pemmo.example.org), then start Pemmo again.";
}

std::string sentence(const Failure& failure)
{
    if (failure.code == "noCloud")
        return noCloud();
    if (failure.code == "timeout")
        return "The cloud server took too long to answer. Check your internet connection and try again.";
    if (failure.code == "unreachable" || failure.code == "network")
        return "The cloud server could not be reached. Check your internet connection, and the server\u2019s address in "
            + settingsFile() + ".";
    if (failure.code == "untrusted")
        return "The cloud server\u2019s certificate is not trusted on this computer. If an authority of your own signed "
               "it, add that authority to the computer\u2019s certificates with update-ca-certificates, or name it in "
               "SSL_CERT_FILE (a file) or SSL_CERT_DIR (a folder) in the environment Pemmo starts with, then try again.";
    if (failure.code == "certificate")
        return "The cloud server\u2019s certificate is not valid: it may have expired, or be made for another address. "
               "Check the server\u2019s address in "
            + settingsFile() + ", or ask whoever runs the server to renew its certificate.";
    if (failure.code == "redirected")
        return "The cloud server sent Pemmo on to another address, which Pemmo does not follow with your sign-in. "
               "Check the server\u2019s address in "
            + settingsFile() + ".";
    if (failure.code == "badUrl")
        return "The cloud server\u2019s address is not usable. Check it in " + settingsFile() + ".";
    if (failure.code == "tooLarge" || failure.code == "parse")
        return "The cloud server\u2019s answer could not be read. Check that " + settingsFile()
            + " names a Pemmo cloud server.";
    if (failure.code == "refresh")
        return "Pemmo could not renew your sign-in. If this keeps happening, sign out and sign in again.";
    // Reached only when no named code matched. 401, 403 and 429 have advice of their own, 500 and
    // up is put down to the server, and any number left over, such as 404, reads as a refusal.
    if (const std::optional<int> status = statusOf(failure)) {
        if (*status == 401 || *status == 403)
            return "The cloud server did not accept your sign-in. Sign out, then sign in again.";
        if (*status == 429)
            return "The cloud server is busy. Try again in a few minutes.";
        if (*status >= 500)
            return "The cloud server had a problem. Try again later.";
        return "The cloud server turned the request down. Try again later.";
    }
    return "Something went wrong on the way. Try again in a moment.";
}

std::string told(std::string_view area, std::string_view fixed, const Failure& failure)
{
    return told(area, fixed, sentence(failure), failureText(failure));
}

// `fixed` is joined to the sentence as it stands, so it has to bring its own closing blank. A
// string_view need not end in a null, hence the lengths given to "%.*s".
std::string told(std::string_view area, std::string_view fixed, std::string_view sentence, std::string_view detail)
{
    qInfo("%.*s: %.*s%s", static_cast<int>(area.size()), area.data(), static_cast<int>(fixed.size()), fixed.data(),
        withoutQueries(std::string(detail)).c_str());
    return std::string(fixed) + std::string(sentence);
}

}
