#include "platform/web/web.h"

#include <list>

#include <curl/curl.h>

#include "platform/owned.h"
#include "settings.h"

namespace solvane {
namespace {

constexpr std::size_t longestReply = 4 << 20;

std::size_t receive(char* data, std::size_t size, std::size_t count, void* body) {
  auto& text = *static_cast<std::string*>(body);
  if (text.size() + size * count > longestReply) return 0;
  text.append(data, size * count);
  return size * count;
}

class HttpClient : public Web {
public:
  explicit HttpClient(std::string address) : address_(std::move(address)) {}

  ~HttpClient() override {
    for (const Transfer& transfer : transfers_) curl_multi_remove_handle(multi_.get(), transfer.handle.get());
  }

  void post(WebRequest request, OnReply onReply) override {
    if (!multi_) multi_.reset(curl_multi_init());
    Transfer& transfer = transfers_.emplace_back();
    transfer.onReply = std::move(onReply);
    CURL* handle = transfer.handle.get();
    const std::string base = addressOf(request.server);
    curl_easy_setopt(handle, CURLOPT_URL, (base + request.path).c_str());
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_COPYPOSTFIELDS, encodeForm(request.form).c_str());
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, receive);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &transfer.reply.body);
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    transfer.over = base.empty() || curl_multi_add_handle(multi_.get(), handle) != CURLM_OK;
  }

  void deliver() override {
    if (transfers_.empty()) return;
    int count = 0;
    curl_multi_perform(multi_.get(), &count);
    while (const CURLMsg* message = curl_multi_info_read(multi_.get(), &count)) finish(*message);

    // Taken out first, since a handler may post again.
    std::list<Transfer> over;
    for (auto transfer = transfers_.begin(); transfer != transfers_.end();) {
      const auto current = transfer++;
      if (current->over) over.splice(over.end(), transfers_, current);
    }
    for (const Transfer& transfer : over) curl_multi_remove_handle(multi_.get(), transfer.handle.get());
    for (const Transfer& transfer : over) transfer.onReply(transfer.reply);
  }

  bool busy() const override { return !transfers_.empty(); }

private:
  struct Transfer {
    Owned<CURL, curl_easy_cleanup> handle{curl_easy_init()};
    OnReply onReply;
    WebReply reply;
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
      if (transfer.handle.get() != message.easy_handle) continue;
      long status = 0;
      if (message.data.result == CURLE_OK) curl_easy_getinfo(message.easy_handle, CURLINFO_RESPONSE_CODE, &status);
      transfer.reply.status = static_cast<int>(status);
      transfer.over = true;
    }
  }

  std::string address_;
  Owned<CURLM, curl_multi_cleanup> multi_;
  std::list<Transfer> transfers_;
};

}  // namespace

std::unique_ptr<Web> connectWeb(const std::string& address) { return std::make_unique<HttpClient>(address); }

}  // namespace solvane
