/*
 * Turns HTTP statuses and libcurl result codes into the error texts callers see. HttpStatusError
 * builds a status line from the number and HttpReasonPhrase. NetworkErrorText gives fixed wording
 * to resolve, connect and time-out failures, and uses IsTlsFailure to decide whether the remaining
 * ones get the TLS prefix.
 */
#include "engine/web/WebErrors.h"

#include <curl/curl.h>

namespace Engine {

// The views point at string literals, so they stay valid for the whole program. A status outside
// the table gives an empty view, which HttpStatusError relies on to leave out the phrase.
std::string_view HttpReasonPhrase(long status) {
    switch (status) {
        case 400: return "Bad Request";
        case 401: return "Unauthorized";
        case 402: return "Payment Required";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 405: return "Method Not Allowed";
        case 406: return "Not Acceptable";
        case 407: return "Proxy Authentication Required";
        case 408: return "Request Timeout";
        case 409: return "Conflict";
        case 410: return "Gone";
        case 411: return "Length Required";
        case 412: return "Precondition Failed";
        case 413: return "Payload Too Large";
        case 414: return "URI Too Long";
        case 415: return "Unsupported Media Type";
        case 416: return "Range Not Satisfiable";
        case 417: return "Expectation Failed";
        case 421: return "Misdirected Request";
        case 422: return "Unprocessable Entity";
        case 425: return "Too Early";
        case 426: return "Upgrade Required";
        case 428: return "Precondition Required";
        case 429: return "Too Many Requests";
        case 431: return "Request Header Fields Too Large";
        case 451: return "Unavailable For Legal Reasons";
        case 500: return "Internal Server Error";
        case 501: return "Not Implemented";
        case 502: return "Bad Gateway";
        case 503: return "Service Unavailable";
        case 504: return "Gateway Timeout";
        case 505: return "HTTP Version Not Supported";
        default: return {};
    }
}

std::string HttpStatusError(long status) {
    std::string text = "HTTP/1.1 " + std::to_string(status);
    const std::string_view reason = HttpReasonPhrase(status);
    // The space is added only together with a phrase, so 404 gives "HTTP/1.1 404 Not Found" while
    // 599 ends at the number with no trailing space.
    if (!reason.empty()) {
        text += ' ';
        text += reason;
    }
    return text;
}

namespace {
// Covers handshake, certificate, cipher, engine and revocation-list failures alike. A code not
// listed here is reported by NetworkErrorText without the TLS prefix.
bool IsTlsFailure(CURLcode code) {
    switch (code) {
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_SSL_ENGINE_NOTFOUND:
        case CURLE_SSL_ENGINE_SETFAILED:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_USE_SSL_FAILED:
        case CURLE_SSL_ENGINE_INITFAILED:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_SHUTDOWN_FAILED:
        case CURLE_SSL_CRL_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_INVALIDCERTSTATUS:
        case CURLE_SSL_CLIENTCERT:
            return true;
        default:
            return false;
    }
}
}  // namespace

std::string NetworkErrorText(int curlCode, std::string_view detail) {
    const auto code = static_cast<CURLcode>(curlCode);
    // These cases return before `detail` is looked at, so their text stays the same whatever
    // libcurl wrote to its error buffer. A proxy that cannot be resolved reads the same as a host
    // that cannot.
    switch (code) {
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
            return "Cannot resolve destination host";
        case CURLE_COULDNT_CONNECT:
            return "Cannot connect to destination host";
        case CURLE_OPERATION_TIMEDOUT:
            return "Request timeout";
        default:
            break;
    }
    // The error buffer is preferred because it can describe this particular failure; libcurl's
    // general text for the code fills in when it is empty. A peer verification failure with the
    // detail "certificate has expired" becomes "Unable to complete SSL connection: certificate has
    // expired".
    const std::string text = detail.empty() ? std::string(curl_easy_strerror(code)) : std::string(detail);
    if (IsTlsFailure(code)) return "Unable to complete SSL connection: " + text;
    return text;
}

}  // namespace Engine
