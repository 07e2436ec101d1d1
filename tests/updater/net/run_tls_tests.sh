#!/usr/bin/env bash
# Runs the updater's connection tests against a local HTTPS server, with real TLS
# and the real HTTP client, in a private network and mount namespace: only the
# loopback device exists, and the host names and the trusted certificate
# authority are the test's own. Nothing can leave the machine.
#
# usage: run_tls_tests.sh <test-program> <signing-tool> <list-host> [test arguments...]
# Exits 77 (reported as skipped) when the namespace cannot be made.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"

if [ "${1:-}" != "--inside" ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "SKIPPED: the HTTPS tests need root to make a private network namespace (unshare --net --mount)"
    exit 77
  fi
  if ! unshare --net --mount true 2>/dev/null; then
    echo "SKIPPED: unshare --net --mount is not permitted here"
    exit 77
  fi
  exec unshare --net --mount --propagation private "$0" --inside "$@"
fi
shift

program="$1"; signer="$2"; host="$3"; shift 3
python=/usr/bin/python3
[ -x "$python" ] || python=python3

ip link set lo up

work="$(mktemp -d /tmp/corvelle-tls.XXXXXX)"
server_pid=""
cleanup() {
  if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi
  umount "$work/small" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A certificate authority made for this run only, and the server's certificate.
cd "$work"
openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj "/CN=Corvelle test CA" \
  -keyout ca.key -out ca.crt 2>/dev/null
openssl req -newkey rsa:2048 -nodes -subj "/CN=$host" -keyout server.key -out server.csr 2>/dev/null
printf 'subjectAltName=DNS:%s\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n' "$host" > server.ext
openssl x509 -req -in server.csr -CA ca.crt -CAkey ca.key -CAcreateserial -days 1 \
  -extfile server.ext -out server.crt 2>/dev/null

# The list's host and one the certificate does not name, both on loopback.
printf '127.0.0.1 localhost %s wrong-name.test\n' "$host" > hosts
mount --bind hosts /etc/hosts
mount --bind ca.crt /etc/ssl/certs/ca-certificates.crt

# A tiny volume that fills up, for the disk-full download; the user's alone, as
# every download folder must be.
mkdir small
mount -t tmpfs -o size=64k,mode=0700 tmpfs small

# The update list at the product's own address, signed under a fresh key.
mkdir -p serve/lists
list_key="$("$signer" keygen list.key)"
sed "s/@HOST@/$host/g" "$here/list_payload.json" > list_payload.json
"$signer" sign list.key list_payload.json > serve/manifest.json

"$python" "$here/tls_server.py" --cert server.crt --key server.key --root serve \
  --ready ready --lifetime 240 --log "$work/requests.log" &
server_pid=$!
for _ in $(seq 100); do
  [ -f ready ] && break
  kill -0 "$server_pid" 2>/dev/null || { echo "the test server did not start"; exit 1; }
  sleep 0.1
done
[ -f ready ] || { echo "the test server did not get ready"; exit 1; }

# A temporary folder, a home and a cache of this run's own: the checker's
# downloads go into the cache, out of reach of other test programs and runs,
# and never into the machine's own.
mkdir tmp home cache
chmod 1777 tmp  # shared by every user, as the system's is
export CORVELLE_TEST_SERVE_DIR="$work/serve" CORVELLE_TEST_SMALL_DIR="$work/small" \
  CORVELLE_TEST_LIST_KEY="$list_key" CORVELLE_TEST_HOST="$host" \
  CORVELLE_TEST_REQUEST_LOG="$work/requests.log" CORVELLE_TEST_WORK_DIR="$work"

TMPDIR="$work/tmp" HOME="$work/home" XDG_CACHE_HOME="$work/cache" \
  timeout 200 "$program" "$@"

# A second user of the same machine downloads too, into the cache in its own
# home (no XDG_CACHE_HOME), although the first one has an updates folder in
# the temporary folder they share.
other=54321
if [ $# -eq 0 ] && command -v setpriv >/dev/null; then
  mkdir -p -m 0755 "tmp/Brennmark Updates"
  mkdir other-home
  chown "$other:$other" other-home
  chmod 755 "$work" serve
  chmod 1777 serve/lists
  chmod 644 requests.log
  env -u XDG_CACHE_HOME TMPDIR="$work/tmp" HOME="$work/other-home" \
    setpriv --reuid="$other" --regid="$other" --clear-groups \
    timeout 60 "$program" --gtest_filter='CheckerOverHttps.DownloadsGoIntoTheUsersOwnCache'
fi
