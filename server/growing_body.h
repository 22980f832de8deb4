#pragma once

#include <boost/asio/buffer.hpp>
#include <boost/beast/core/buffers_range.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/optional.hpp>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>

namespace pemmo::server {

// A request's body read into text that grows as its bytes come, never reserved from what
// its head promises: a head promising 8 MiB that sends nothing costs nothing, and each
// growth (by doubling, up to the most the body may be) asks for its room first.
struct GrowingBody {
    struct value_type {
        std::string text;
        // The most the body may take: what its head promised, or its route's most.
        std::size_t mostBytes = 0;
        // Asked once the text holds that many bytes of memory; false refuses the body.
        std::function<bool(std::size_t bytes)> mayHold;
    };

    static std::uint64_t size(const value_type& body) { return body.text.size(); }

    class reader {
    public:
        template<bool isRequest, class Fields>
        reader(boost::beast::http::header<isRequest, Fields>&, value_type& body)
            : m_body(body)
        {
        }

        void init(const boost::optional<std::uint64_t>&, boost::beast::error_code& ec) { ec = {}; }

        template<class ConstBufferSequence>
        std::size_t put(const ConstBufferSequence& buffers, boost::beast::error_code& ec)
        {
            std::string& text = m_body.text;
            const std::size_t size = text.size();
            const std::size_t extra = boost::asio::buffer_size(buffers);
            if (size + extra > text.capacity()) {
                const std::size_t wanted = std::min(std::max({ size + extra, 2 * text.capacity(), firstBytes }),
                    std::max(size + extra, m_body.mostBytes));
                if (m_body.mayHold && !m_body.mayHold(wanted)) {
                    std::string().swap(text);
                    ec = boost::beast::http::error::buffer_overflow;
                    return 0;
                }
                // Reserved from empty, the text takes what it is given: growing it in place
                // could take twice its room.
                std::string grown;
                grown.reserve(wanted);
                grown.append(text);
                text.swap(grown);
            }
            text.resize(size + extra);
            ec = {};
            return boost::asio::buffer_copy(boost::asio::buffer(text.data() + size, extra), buffers);
        }

        void finish(boost::beast::error_code& ec) { ec = {}; }

    private:
        // Room enough for a sign-in's or a note's form at once.
        static constexpr std::size_t firstBytes = 4096;

        value_type& m_body;
    };
};

}
