/*
 * Serves the web page behind an invite link and turns a visitor's answer into a hello note in the
 * inbox of the invite's owner. A GET shows the invitation with its form, and the POST of that form
 * either hands the browser to the OpenID provider or, with the development sign-in, finds the
 * account at once. helloOnInvite takes an invite together with an account that is already known.
 * Both ways end in sendHello, which applies the limits, stores the note and then tells the hub.
 */
#include "server/invite_page.h"

#include "server/database.h"
#include "server/documents.h"
#include "server/form_token.h"
#include "server/identity_routes.h"
#include "server/inbox_room.h"
#include "server/openid_sign_in.h"
#include "server/public_origin.h"
#include "server/push_hub.h"
#include "server/rate_limits.h"
#include "server/server_context.h"

#include <regex>

namespace pemmo::server {

namespace {

using ordered_json = nlohmann::ordered_json;

constexpr const char* pageStyle = "<style>body{font-family:sans-serif;max-width:28em;margin:3em auto}"
                                  "button{display:block;width:100%;margin:.3em 0;padding:.6em}"
                                  "input{width:100%;padding:.4em;margin:.2em 0}</style>";

// The title is escaped here but the content goes in as it is, so callers escape whatever they put
// into it.
Response page(int status, const std::string& title, const std::string& content)
{
    return Response::html(status, "<!doctype html><html><head><meta charset=utf-8><title>" + escapeHtml(title)
            + "</title>" + pageStyle + "</head><body><h1>" + escapeHtml(title) + "</h1>" + content + "</body></html>");
}

// Escapes the whole text, so callers pass names raw and no markup in it survives.
Response message(int status, const std::string& text)
{
    return page(status, "Pemmo", "<p>" + escapeHtml(text) + "</p>");
}

// The whole string must match: six characters, without I, L, O, 0 and 1. A code that passes holds
// no slash or quote, which is why it can go into a document path and into HTML unescaped.
bool isCode(const std::string& code)
{
    static const std::regex pattern("[ABCDEFGHJKMNPQRSTUVWXYZ23456789]{6}");
    return std::regex_match(code, pattern);
}

// Twelve lower-case characters without l, o, 0 and 1; unlike in a code, the letter i is allowed.
bool isKey(const std::string& key)
{
    static const std::regex pattern("[abcdefghijkmnpqrstuvwxyz23456789]{12}");
    return std::regex_match(key, pattern);
}

// Wraps a string as a typed document value: "hello" becomes {"stringValue":"hello"}.
ordered_json text(const std::string& value)
{
    return { { "stringValue", value } };
}

struct InviteOwner {
    std::string uid;
    std::string name;
};

Response notFound()
{
    return message(404, "This invite link is not valid; ask for a new one.");
}

// An unknown code gives an empty object and so an empty uid, which ends as no owner. The code
// becomes part of the document path, so callers check it with isCode first.
std::optional<InviteOwner> ownerOf(const ServerContext& context, const std::string& code)
{
    const auto owner = context.database.read([&](SqlConnection& sql) { return tables::document(sql, "codes/" + code); });
    const auto fields = owner ? ordered_json::parse(owner->fields) : ordered_json::object();
    const std::string uid = stringField(fields, "uid");
    if (uid.empty())
        return std::nullopt;
    const std::string name = stringField(fields, "name");
    return InviteOwner { uid, name.empty() ? "A friend" : name };
}

// Opening one's own invite is turned away before the opener's allowance is touched. After that
// each try spends from it, even one the inbox then refuses.
Response sendHello(const ServerContext& context, const InviteOwner& owner, const Account& opener, const std::string& key)
{
    if (opener.uid == owner.uid)
        return message(400, "That is your own invite.");
    const std::int64_t now = context.nowMs();
    if (!context.limits.take(opener.uid, Limited::inviteHello, now))
        return message(429, "That is a lot of hellos; try again in a while.");
    // Counting and inserting share one write transaction; split in two, another note could arrive
    // between them and push the inbox past its limits.
    const inbox::Room room = context.database.write([&](SqlConnection& sql) {
        const inbox::Room found = inbox::roomFor(sql, context.limits, owner.uid, opener.uid, now);
        if (found != inbox::Room::taken)
            return found;
        // The name in the opener's profile wins, and the account's name stands in when the profile
        // is missing or has none.
        const auto profile = tables::document(sql, "profiles/" + opener.uid);
        const auto shown = profile ? ordered_json::parse(profile->fields) : ordered_json::object();
        const std::string name = stringField(shown, "name").empty() ? opener.name : stringField(shown, "name");
        // roomFor counts waiting notes by "from", so that field must keep its name and hold the
        // sender's uid.
        const ordered_json note {
            { "name", text(name) },
            { "pet", text(stringField(shown, "pet")) },
            { "from", text(opener.uid) },
            { "kind", text("hello") },
            { "invite", text(key) },
            { "at", { { "integerValue", std::to_string(now) } } },
        };
        // Milliseconds times 1000 give microseconds, so 5 ms is stored as 5000; both times of a
        // new note are equal.
        const std::string notes = "users/" + owner.uid + "/inbox";
        (void)tables::insertDocument(sql, { notes + "/" + newDocumentId(), note.dump(), now * 1000, now * 1000 }, notes);
        return found;
    });
    if (room == inbox::Room::strangerWaiting)
        return message(429, "Your hello is waiting for " + owner.name + " already.");
    if (room != inbox::Room::taken)
        return message(429, "Your hello cannot reach " + owner.name + " just now: " + inbox::refusalOf(room) + ".");
    // Published only once the write has returned, so whoever is told can already find the note,
    // and a refused hello wakes nobody.
    context.hub.publish(owner.uid);
    return message(200, "Hello sent to " + owner.name + ". Their Pemmo will add you and ask to be friends back.");
}

// One instance answers all requests to the route. It keeps a reference to the context, which must
// outlive it, and holds m_openId only when a provider is set up.
class InvitePage {
public:
    explicit InvitePage(const ServerContext& context)
        : m_context(context)
    {
        if (context.openId)
            m_openId.emplace(context, *context.openId);
    }

    std::optional<Response> answer(const Request& request) const
    {
        if (request.path.rfind("/f/", 0) != 0)
            return std::nullopt;
        // The key in the link is what opens the page: without a whole one, and for a code
        // nobody has, the answer is the same, and both are limited per visitor, and per
        // visitor and code (never per code alone, which anyone could use up for everyone).
        const std::string code = request.path.substr(3);
        // The first limit counts for any path under "/f/", the second only for a well-formed code,
        // so made-up strings open no counters of their own. "/f/ABC234" gives the code ABC234; a
        // trailing slash makes seven characters and fails isCode.
        const std::int64_t now = m_context.nowMs();
        if (!m_context.limits.take(request.clientAddress, Limited::inviteAddress, now)
            || (isCode(code) && !m_context.limits.take(request.clientAddress + " " + code, Limited::inviteCode, now)))
            return message(429, "That is a lot of invite pages; try again in a while.");
        // The form's action carries only the code, so a POST brings the key in its hidden field
        // "k" while a GET has it in the query.
        const std::string key = request.method == "POST" ? formValue(parseForm(request.body), "k") : request.queryValue("k");
        if (!isCode(code) || !isKey(key))
            return notFound();
        const auto owner = ownerOf(m_context, code);
        if (!owner)
            return notFound();
        if (request.method == "GET")
            return invitation(request, { code, key }, owner->name);
        if (request.method == "POST")
            return sayHello(request, { code, key }, *owner);
        return message(405, "This page takes GET and POST.");
    }

private:
    Response invitation(const Request& request, const InviteAsk& invite, const std::string& ownerName) const
    {
        // The name stays raw in the title, since page escapes it, but is escaped in the paragraph
        // below, which page does not touch.
        const std::string title = "Be friends with " + ownerName + "'s pet";
        const std::string invites = "<p>" + escapeHtml(ownerName) + " invites you to be friends with their pet on Pemmo. ";
        // With no way to sign in here, a form could only fail, so the visitor gets the code to
        // enter in the program instead.
        if (!m_openId && !m_context.devSignIn)
            return page(200, title,
                invites + "Open Pemmo, sign in and enter the friend code <b>" + invite.code + "</b> to say hello.</p>");
        // The token leaves twice, in the form through input and with the response through giveTo.
        // sayHello refuses a POST that isCarriedBy does not accept, so dropping either half would
        // break the form.
        const FormToken token = FormToken::of(request);
        const std::string signInFields = m_openId ? std::string()
                                                  : "<label>E-mail<input type=email name=email required maxlength=254></label>"
                                                    "<label>Name<input type=text name=name maxlength=100></label>";
        // The code and key go in unescaped because answer has already matched them against their
        // patterns.
        Response shown = page(200, title,
            invites + "Sign in to say hello.</p><form method=post action=\"/f/" + invite.code + "\">" + token.input()
                + "<input type=hidden name=k value=\"" + invite.key + "\">" + signInFields
                + "<button type=submit>Sign in and say hello</button></form>");
        token.giveTo(shown, m_context.origin);
        return shown;
    }

    // With a provider this sends no hello yet; it only hands the invite over with the browser. The
    // development sign-in sends it within the same request.
    Response sayHello(const Request& request, const InviteAsk& invite, const InviteOwner& owner) const
    {
        // Another site's page may not post here in the person's name, nor start a sign-in
        // that ends in a hello they never meant.
        const auto form = parseForm(request.body);
        if (!m_context.origin.isOwnOrigin(request.header("origin")) || !FormToken::isCarriedBy(request, form))
            return message(403, "This form can only be sent from its own page; reload it and try again.");
        // A provider takes precedence when the development sign-in is on as well.
        if (m_openId) {
            auto handed = m_openId->handOver(invite, request);
            if (!handed)
                return message(OpenIdSignIn::statusOf(handed.failure()), handed.failure().message);
            return std::move(*handed);
        }
        // The e-mail sign-in of the form is the development one, for this computer only.
        if (!m_context.devSignIn)
            return message(403, signInNotSetUp);
        if (!request.fromLoopback)
            return message(403, devSignInHereOnly);
        const std::string email = formValue(parseForm(request.body), "email");
        if (!isPlausibleEmail(email))
            return message(400, "That is not an e-mail address.");
        // accountFor makes an account when there is none, so it runs only after the e-mail has
        // passed its check.
        return sendHello(m_context, owner, accountFor(m_context, email, formValue(parseForm(request.body), "name")), invite.key);
    }

    const ServerContext& m_context;
    std::optional<OpenIdSignIn> m_openId;
};

}

// The invite comes from the caller rather than through answer, so its code and key are matched
// again before a path is built from the code.
Response helloOnInvite(const ServerContext& context, const InviteAsk& invite, const Account& opener)
{
    const auto owner = isCode(invite.code) && isKey(invite.key) ? ownerOf(context, invite.code) : std::nullopt;
    if (!owner)
        return notFound();
    return sendHello(context, *owner, opener, invite.key);
}

Route invitePage(const ServerContext& context)
{
    // Shared so that the handler keeps the page alive for as long as the route exists, and copies
    // of the handler use the same one.
    auto page = std::make_shared<InvitePage>(context);
    return {
        [hasOpenId = context.openId != nullptr](const Request& head) -> std::optional<RoutePlan> {
            if (head.path.rfind("/f/", 0) != 0)
                return std::nullopt;
            // Its form hands over to the provider, where one is set up.
            const Work posted = hasOpenId ? Work::outside : Work::write;
            // Any method but POST is planned as a read, including those that answer then refuses
            // with 405.
            return RoutePlan { head.method == "POST" ? posted : Work::read, 4 * 1024, false };
        },
        [page](const Request& request) { return page->answer(request).value_or(errorResponse(404, "no such route")); },
    };
}

}
