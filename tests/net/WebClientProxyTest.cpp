// Fetches through a proxy (a loopback peer standing in for it) and the way the proxy settings
// are put on a client.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/ApplyProxySettings.h"
#include "net/Base64.h"
#include "net/CWebClient.h"
#include "net/HttpTestPeer.h"

namespace sg {
namespace {

using test::Answer;
using test::HtmlResponse;
using test::LoopbackServer;
using test::RequestLog;
using Strings = std::vector<std::string>;

void PointAtProxy(CWebClient& client, int port) {
    test::UseShortWaits(client);
    client.SetProxyAddress("127.0.0.1");
    client.SetServerPort(port);
    client.UseProxy(1);
}

// The first line of a request, without its line end.
std::string RequestLine(const std::string& request) {
    return request.substr(0, request.find("\r\n"));
}

TEST(WebClientProxy, RequestLineFollowsTheFormOfTheAddress) {
    RequestLog log;
    LoopbackServer server(Answer(log, HtmlResponse("x")));
    // Whatever names a host goes to the proxy whole, as the address parser reads it (an
    // address in the query is no host); what names none is no address.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"ftp://ftp.example.com/a.txt", "GET ftp://ftp.example.com/a.txt HTTP/1.1"},
        {"FTP.example.com/a.txt", "GET http://FTP.example.com/a.txt HTTP/1.1"},
        {"HTTP://www.example.com/a", "GET HTTP://www.example.com/a HTTP/1.1"},
        {"www.example.com/a?u=ftp://x/y#z", "GET http://www.example.com/a?u=ftp://x/y HTTP/1.1"},
        {"www.example.com/a", "GET http://www.example.com/a HTTP/1.1"},
    };
    for (const std::string address : {"//www.example.com/a", "/a.html"}) {
        CWebClient client;
        PointAtProxy(client, server.Port());
        EXPECT_EQ(client.FetchPage(address), CWebClient::kFetchBadAddress) << address;
    }
    for (const auto& [address, line] : cases) {
        CWebClient client;
        PointAtProxy(client, server.Port());
        // A Host line of the caller's: no host part is split off (or looked up) here.
        client.AddRequestHeader("Host: example");
        EXPECT_EQ(client.FetchPage(address), 0) << address;
    }
    ASSERT_TRUE(server.WaitHandled(static_cast<int>(cases.size())));
    const Strings requests = log.All();
    ASSERT_EQ(requests.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(RequestLine(requests[i]), cases[i].second);
    }

    CWebClient head;
    PointAtProxy(head, server.Port());
    std::string plain = "www.example.com/h";
    std::string full = "Http://www.example.com/h";
    EXPECT_EQ(head.FetchHead(plain.data()), 0);
    EXPECT_EQ(head.FetchHead(full.data()), 0);
    ASSERT_TRUE(server.WaitHandled(static_cast<int>(cases.size()) + 2));
    const Strings heads = log.All();
    // Head requests through the proxy name the site and the program too.
    const std::string lines = "Host: www.example.com\r\nUser-Agent: Sitegauge/6.0\r\n\r\n";
    EXPECT_EQ(heads[cases.size()], "HEAD http://www.example.com/h HTTP/1.1\r\n" + lines);
    EXPECT_EQ(heads[cases.size() + 1], "HEAD Http://www.example.com/h HTTP/1.1\r\n" + lines);
}

TEST(WebClientProxy, HostLineIsAddedOnceAndKept) {
    RequestLog log;
    LoopbackServer server(Answer(log, HtmlResponse("x")));
    CWebClient client;
    PointAtProxy(client, server.Port());
    client.AddRequestHeader("Accept-Language:de");
    std::string address = "http://127.0.0.9:8080/page.html";
    ASSERT_EQ(client.FetchPage(address.data()), 0);
    ASSERT_EQ(client.FetchPage(address.data()), 0);
    ASSERT_TRUE(server.WaitHandled(2));
    const std::string expected =
        "GET http://127.0.0.9:8080/page.html HTTP/1.1\r\nHost: 127.0.0.9:8080\r\n"
        "Accept-Language:de\r\nUser-Agent: Sitegauge/6.0\r\n\r\n";
    EXPECT_EQ(log.All(), (Strings{expected, expected}));
}

TEST(WebClientProxy, PageThroughProxyIsReadLikeADirectOne) {
    const std::string page =
        "<frameset><frame src=\"top.html\"><frame src=\"/main.html\"></frameset>\r\n"
        "<a href=\"a.html\">a</a> <a href=\"../up.html\">up</a> <a href=\"mailto:x@y\">m</a>\r\n";
    RequestLog log;
    LoopbackServer server(Answer(log, HtmlResponse(page)));
    std::string address = test::Loopback(server.Port(), "/dir/sub/index.html");

    CWebClient direct;
    test::UseShortWaits(direct);
    std::string directAddress = address;
    ASSERT_EQ(direct.FetchPage(directAddress.data()), 0);
    ASSERT_EQ(test::LinksOf(direct).links.size(), 2u);
    ASSERT_EQ(test::LinksOf(direct).frames.size(), 2u);

    CWebClient proxied;
    PointAtProxy(proxied, server.Port());
    std::string proxiedAddress = address;
    ASSERT_EQ(proxied.FetchPage(proxiedAddress.data()), 0);
    EXPECT_EQ(test::LinksOf(proxied).links, test::LinksOf(direct).links);
    EXPECT_EQ(test::LinksOf(proxied).frames, test::LinksOf(direct).frames);
    EXPECT_EQ(proxied.BodyText(), direct.BodyText());
}

TEST(WebClientProxy, ImageThroughProxyIsRefusedLikeADirectOne) {
    RequestLog log;
    LoopbackServer server(Answer(log, "HTTP/1.0 200 OK\r\nContent-Type: image/gif\r\n\r\nGIF89a"));
    CWebClient client;
    PointAtProxy(client, server.Port());
    std::string address = "127.0.0.1/logo.gif";
    EXPECT_EQ(client.FetchPage(address.data()), 5);
    EXPECT_EQ(client.Result().headerLines.size(), 2u);
    EXPECT_TRUE(client.BodyText().empty());
}

TEST(WebClientProxy, ProxyFailuresHaveTheirCodes) {
    CWebClient client;
    PointAtProxy(client, LoopbackServer::ClosedPort());
    std::string address = "www.example.com/";
    EXPECT_EQ(client.FetchPage(""), 3);
    EXPECT_FALSE(client.ProxyUnreachable());
    EXPECT_EQ(client.FetchPage(address.data()), 1);
    EXPECT_TRUE(client.ProxyUnreachable());
    std::string secure = "https://www.example.com/";
    EXPECT_EQ(client.FetchHead(secure.data()), 1);
    EXPECT_TRUE(client.ProxyUnreachable());
    // No name lookup is made for the proxy: a name cannot be connected to.
    client.SetProxyAddress("localhost");
    EXPECT_EQ(client.FetchPage(address.data()), 1);
    EXPECT_EQ(client.SetProxyAddress(nullptr), 1);

    // A proxy that answers and then fails the site is not the proxy failing to connect, nor
    // is a site that cannot be reached directly.
    LoopbackServer proxy([](test::LoopbackConnection& conn) { conn.ReadUntilBlankLine(); });
    PointAtProxy(client, proxy.Port());
    client.FetchPage(address.data());
    EXPECT_FALSE(client.ProxyUnreachable());
    CWebClient direct;
    test::UseShortWaits(direct);
    std::string closed = test::Loopback(LoopbackServer::ClosedPort()) + "/";
    EXPECT_EQ(direct.FetchPage(closed.data()), 1);
    EXPECT_FALSE(direct.ProxyUnreachable());
}

TEST(WebClientProxy, Base64HasPaddingAndNoLineBreaks) {
    EXPECT_EQ(Base64Encode(""), "");
    EXPECT_EQ(Base64Encode("f"), "Zg==");
    EXPECT_EQ(Base64Encode("fo"), "Zm8=");
    EXPECT_EQ(Base64Encode("foo"), "Zm9v");
    EXPECT_EQ(Base64Encode("foobar"), "Zm9vYmFy");
    EXPECT_EQ(Base64Encode(std::string("\xff\xfe\x00", 3)), "//4A");
    EXPECT_EQ(Base64Encode(std::string(60, 'a')).find('\n'), std::string::npos);
}

TEST(WebClientProxy, SettingsPutAddressPortAndCredentialsOnTheClient) {
    CWebClient client;
    ApplyProxySettings(client, ProxySettings{"10.1.2.3", "8080x", "proxyuser", "proxypass"});
    EXPECT_EQ(client.ProxyAddress(), "10.1.2.3");
    EXPECT_EQ(client.ServerPort(), 8080);
    EXPECT_EQ(client.UsingProxy(), 1);
    EXPECT_EQ(client.RequestHeaders(),
              Strings{"Proxy-Authorization: Basic cHJveHl1c2VyOnByb3h5cGFzcw==\r\n"});

    // A port text that is not a number gives port 0; no user name, no credentials line.
    CWebClient noUser;
    ApplyProxySettings(noUser, ProxySettings{"10.1.2.3", "abc", "", "secret"});
    EXPECT_EQ(noUser.ServerPort(), 0);
    EXPECT_TRUE(noUser.RequestHeaders().empty());

    CWebClient none;
    ApplyProxySettings(none, ProxySettings{});
    EXPECT_EQ(none.UsingProxy(), 0);
    EXPECT_EQ(none.ServerPort(), 80);
    EXPECT_TRUE(none.RequestHeaders().empty());
}

// The proxy turned off keeps its user and password: a site, and one it redirects to over plain
// http, must see neither, whether the request is a page or a head.
TEST(WebClientProxy, CredentialsNeverGoToASite) {
    RequestLog log;
    LoopbackServer moved(Answer(log, HtmlResponse("x")));
    LoopbackServer site(Answer(log, "HTTP/1.0 302 Found\r\nLocation: http://" +
                                        test::Loopback(moved.Port(), "/") + "\r\n\r\n"));
    for (bool head : {false, true}) {
        CWebClient client;
        test::UseShortWaits(client);
        ApplyProxySettings(client, ProxySettings{"", "3128", "u", "p:w"});
        EXPECT_EQ(client.UsingProxy(), 0);
        std::string address = test::Loopback(site.Port(), "/");
        ASSERT_EQ(head ? client.FetchHead(address.data()) : client.FetchPage(address.data()), 0);
    }
    ASSERT_TRUE(moved.WaitHandled(2));
    ASSERT_EQ(log.All().size(), 4u);
    for (const std::string& request : log.All()) {
        EXPECT_EQ(request.find("Proxy-Authorization"), std::string::npos) << request;
        EXPECT_EQ(request.find(Base64Encode("u:p:w")), std::string::npos) << request;
    }
}

}  // namespace
}  // namespace sg
