#!/usr/bin/env bash
# Signs an update manifest for publishing:
#   scripts/sign-release.sh MANIFEST KEY
# writes MANIFEST.sig, the 64-byte Ed25519 signature of MANIFEST's exact
# bytes made with the private key in the PEM file KEY, checks it with the
# key's public half, and prints the public key as the build setting
# QM_UPDATE_PUBKEY wants it. Publish MANIFEST.sig beside MANIFEST; change
# MANIFEST after this and the program refuses the release.
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: $0 MANIFEST KEY" >&2; exit 2; }
manifest=$1 key=$2
[ -f "$manifest" ] || { echo "$0: no manifest \"$manifest\"" >&2; exit 1; }
tmp=$(mktemp "$manifest.sig.XXXXXX")
trap 'rm -f "$tmp"' EXIT
openssl pkeyutl -sign -rawin -inkey "$key" -in "$manifest" -out "$tmp"
if [ "$(stat -c %s "$tmp")" != 64 ]; then
  echo "$0: \"$key\" is not an Ed25519 private key" >&2; exit 1
fi
chmod 644 "$tmp"
openssl pkeyutl -verify -rawin -inkey "$key" -in "$manifest" -sigfile "$tmp" >/dev/null
mv -f "$tmp" "$manifest.sig"
trap - EXIT
# the raw public key: the last 32 bytes of its DER form
pub=$(openssl pkey -in "$key" -pubout -outform DER | tail -c 32 | base64 -w0)
echo "signed: $manifest.sig"
echo "QM_UPDATE_PUBKEY=$pub"
