/*
 * Carries form posts through curl's multi interface, or through a local route on a thread of its
 * own, without blocking the caller. A post only starts a transfer and puts it in a list. Each
 * later `deliver` moves the transfers on, takes the ended ones out of the list and then calls
 * their handlers. A failure of any kind reaches the handler as a reply with status 0 and no body.
 */
#include "platform/web/web.h"

#include <chrono>
#include <future>
#include <list>
#include <vector>

#include <arpa/inet.h>
#include <curl/curl.h>

#include "platform/owned.h"
#include "settings.h"

namespace solvane {
namespace {

constexpr std::size_t longestReply = 4 << 20;

// Returning less than was offered makes curl end the transfer with an error, so a reply of more
// than 4 MiB counts as failed and does not go on filling memory.
std::size_t receive(char* data, std::size_t size, std::size_t count, void* body) {
  auto& text = *static_cast<std::string*>(body);
  if (text.size() + size * count > longestReply) return 0;
  text.append(data, size * count);
  return size * count;
}

class HttpClient : public Web {
public:
  HttpClient(std::string address, LocalRoute local, std::chrono::milliseconds timeout)
      : address_(std::move(address)), local_(std::move(local)), timeout_(timeout) {}

  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;
  // Handles must leave the multi handle before they are cleaned up. The members then go in reverse
  // order, transfers before `multi_`, and the future of a local answer still being made holds up
  // the destructor until the route returns.
  ~HttpClient() override {
    for (const Transfer& transfer : transfers_) {
      if (transfer.handle) curl_multi_remove_handle(multi_.get(), transfer.handle.get());
    }
  }

  void post(WebRequest request, OnReply onReply) override {
    if (!multi_) multi_.reset(curl_multi_init());
    // A list keeps each transfer at its address while others come and go; curl holds a pointer to
    // the reply's body.
    Transfer& transfer = transfers_.emplace_back();
    transfer.onReply = std::move(onReply);
    transfer.deadline = std::chrono::steady_clock::now() + timeout_;
    const std::string base = addressOf(request.server);
    if (base.empty() && local_) {
      transfer.answer = std::async(std::launch::async, local_, std::move(request));
      return;
    }
    transfer.handle.reset(curl_easy_init());
    CURL* handle = transfer.handle.get();
    const std::string url = base + request.path;
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    // The encoded form is a temporary, so curl must take its own copy here.
    curl_easy_setopt(handle, CURLOPT_COPYPOSTFIELDS, encodeForm(request.form).c_str());
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, receive);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &transfer.reply.body);
    // Keeps curl from using signals for its timeouts, which do not go well with several threads.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout_.count()));
    const bool allowed = request.server != Server::account || isSafeForAccounts(url);
    // A post with no address, or an account post to one that is not allowed, is never handed to
    // curl. It is over at once, but its handler still waits for the next `deliver`.
    transfer.over = base.empty() || !allowed || curl_multi_add_handle(multi_.get(), handle) != CURLM_OK;
  }

  void deliver() override {
    if (transfers_.empty()) return;
    int count = 0;
    curl_multi_perform(multi_.get(), &count);
    while (const CURLMsg* message = curl_multi_info_read(multi_.get(), &count)) finish(*message);
    const auto now = std::chrono::steady_clock::now();
    for (Transfer& transfer : transfers_) {
      // Waiting for zero seconds only asks whether the answer is there. `get` leaves the future
      // invalid, so an answer taken here is not put among the late ones below.
      if (transfer.answer.valid() && transfer.answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
        transfer.reply = transfer.answer.get();
        transfer.over = true;
      } else if (!transfer.over && now >= transfer.deadline) {
        transfer.over = true;  // as curl ends one of its own, and so an answer of the local route that is late
      }
    }

    // Taken out first, since a handler may post again.
    std::list<Transfer> over;
    // The iterator moves on before the splice, since afterwards `current` belongs to the other
    // list.
    for (auto transfer = transfers_.begin(); transfer != transfers_.end();) {
      const auto current = transfer++;
      if (current->over) over.splice(over.end(), transfers_, current);
    }
    for (Transfer& transfer : over) {
      if (transfer.handle) curl_multi_remove_handle(multi_.get(), transfer.handle.get());
      // An answer still being made is let finish on its own: waiting for it here would hold up the frame.
      if (transfer.answer.valid()) late_.push_back(std::move(transfer.answer));
    }
    // Only finished answers are dropped, because destroying the future of a running one would wait
    // for it.
    std::erase_if(late_, [](const std::future<WebReply>& answer) {
      return answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    });
    for (Transfer& transfer : over) {
      if (!transfer.reply.succeeded()) transfer.reply = WebReply{};  // an error page is no answer
      transfer.onReply(transfer.reply);
    }
  }

  bool busy() const override { return !transfers_.empty(); }

  bool onThisDevice(Server server) const override { return addressOf(server).empty() && local_; }

private:
  // Either `handle` or `answer` is in use, depending on the road the post took. Once `over` is
  // set, `deliver` hands the reply to the handler and lets the transfer go.
  struct Transfer {
    Owned<CURL, curl_easy_cleanup> handle;
    std::future<WebReply> answer;  // from the local route
    OnReply onReply;
    WebReply reply;
    std::chrono::steady_clock::time_point deadline;
    bool over = false;
  };

  std::string addressOf(Server server) const {
    std::string base = address_;
    if (base.empty()) base = server == Server::account ? settings::accountServer : settings::communityServer;
    if (base.ends_with('/')) base.pop_back();
    return base;
  }

  void finish(const CURLMsg& message) {
    for (Transfer& transfer : transfers_) {
      if (!transfer.handle || transfer.handle.get() != message.easy_handle) continue;
      long status = 0;
      // A transfer that broke off keeps status 0, even if a part of its body has come.
      if (message.data.result == CURLE_OK) curl_easy_getinfo(message.easy_handle, CURLINFO_RESPONSE_CODE, &status);
      transfer.reply.status = static_cast<int>(status);
      transfer.over = true;
    }
  }

  std::string address_;
  LocalRoute local_;
  std::chrono::milliseconds timeout_;
  Owned<CURLM, curl_multi_cleanup> multi_;
  std::list<Transfer> transfers_;
  std::vector<std::future<WebReply>> late_;  // given up on, and waited for only at the end
};

}  // namespace

// Curl's own parser reads the address, so that the check and the transfer agree on what the host
// is. An address without a scheme does not parse and is refused.
bool isSafeForAccounts(const std::string& url) {
  Owned<CURLU, curl_url_cleanup> parsed(curl_url());
  if (curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) return false;
  char* scheme = nullptr;
  char* host = nullptr;
  curl_url_get(parsed.get(), CURLUPART_SCHEME, &scheme, 0);
  curl_url_get(parsed.get(), CURLUPART_HOST, &host, 0);
  const std::string schemeText = scheme ? scheme : "", hostText = host ? host : "";
  curl_free(scheme);
  curl_free(host);
  if (schemeText == "https") return true;
  in_addr numeric{};
  const bool loopback = hostText == "localhost" || hostText == "[::1]" ||
                        (inet_pton(AF_INET, hostText.c_str(), &numeric) == 1 && (ntohl(numeric.s_addr) >> 24) == 127);
  return schemeText == "http" && loopback;
}

std::unique_ptr<Web> connectWeb(const std::string& address, LocalRoute local, std::chrono::milliseconds timeout) {
  return std::make_unique<HttpClient>(address, std::move(local), timeout);
}

}  // namespace solvane
