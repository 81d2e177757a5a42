#!/usr/bin/env bash
# Makes a throw-away certificate authority and a server certificate for 127.0.0.1 signed by it,
# for tests that run an HTTPS server of their own. Usage: make-test-cert.sh <folder>
# Writes ca.crt, server.key, server.crt (PEM) and, as a certificate no test trusts, other-ca.crt
# with server-other.crt/server-other.key signed by it.
set -euo pipefail
out=${1:?folder}
mkdir -p "$out"
cd "$out"
ext=$(mktemp)
trap 'rm -f "$ext"' EXIT
printf 'subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n' >"$ext"
make_ca() { # name
  openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 \
    -subj "/CN=korvo test $1" -keyout "$1.key" -out "$1.crt" \
    -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign 2>/dev/null
}
make_server() { # ca name
  openssl req -new -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -subj "/CN=127.0.0.1" \
    -keyout "$2.key" -out "$2.csr" 2>/dev/null
  openssl x509 -req -in "$2.csr" -CA "$1.crt" -CAkey "$1.key" -CAcreateserial -days 2 \
    -extfile "$ext" -out "$2.crt" 2>/dev/null
  rm -f "$2.csr"
}
make_ca ca
make_server ca server
make_ca other-ca
make_server other-ca server-other
