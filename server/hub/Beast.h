#pragma once
// The one way server code includes Asio and Beast. Boost 1.74's Asio uses std::exchange without
// including <utility>, which breaks under C++20 unless <utility> comes first. Only the hub's
// transport sources include this (Beast is costly to compile; keep it out of other headers).
#include <utility>

#include <boost/asio/dispatch.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket/ssl.hpp>
