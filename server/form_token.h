#pragma once

#include "server/http_message.h"

#include <map>
#include <string>

namespace pemmo::server {

struct PublicOrigin;

// The token a page's forms carry, matched on their way back against a cookie of the same
// browser (a double-submit token): another site's page can make a browser post a form
// here, but can neither read nor set this site's cookie. Beside the Origin check, for
// browsers that send no Origin.
class FormToken {
public:
    static constexpr const char* fieldName = "form_token";

    // The browser's token, or a new one when it has none.
    [[nodiscard]] static FormToken of(const Request& request);
    // Whether a posted form carries its browser's token.
    [[nodiscard]] static bool isCarriedBy(const Request& request, const std::multimap<std::string, std::string>& form);

    // The hidden input a form carries.
    [[nodiscard]] std::string input() const;
    // Sets the cookie on a page that shows forms, when the browser had none.
    void giveTo(Response& page, const PublicOrigin& origin) const;

private:
    std::string m_value;
    bool m_isNew = false;
};

}
