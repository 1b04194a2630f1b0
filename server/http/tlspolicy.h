#pragma once

namespace orvia::server {

// What the server's TLS offers: TLS 1.3, and for TLS 1.2 only forward-secret key exchange with
// authenticated encryption (no static RSA, no CBC, no PSK). The balancer's settings in
// docs/server.md name the same suites.
inline constexpr const char kTls12Suites[] =
    "ECDHE-ECDSA-AES128-GCM-SHA256:ECDHE-RSA-AES128-GCM-SHA256:ECDHE-ECDSA-AES256-GCM-SHA384:"
    "ECDHE-RSA-AES256-GCM-SHA384:ECDHE-ECDSA-CHACHA20-POLY1305:ECDHE-RSA-CHACHA20-POLY1305";
inline constexpr const char kTls13Suites[] =
    "TLS_AES_128_GCM_SHA256:TLS_AES_256_GCM_SHA384:TLS_CHACHA20_POLY1305_SHA256";

} // namespace orvia::server
