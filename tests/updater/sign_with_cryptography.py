"""Signs an update list with an Ed25519 implementation independent of libsodium.

Usage: python3 sign_with_cryptography.py <payload.json>
Prints the public key in hex on the first line, then the signed list.
Exits with 77 when the cryptography package is not installed.
"""
import base64
import json
import sys

try:
    from cryptography.hazmat.primitives import serialization
    from cryptography.hazmat.primitives.asymmetric.ed25519 import Ed25519PrivateKey
except ImportError:
    print("python3-cryptography is not installed")
    sys.exit(77)

TAG = b"bren-update-manifest/1"

with open(sys.argv[1], "rb") as f:
    payload = f.read()

key = Ed25519PrivateKey.generate()
public = key.public_key().public_bytes(serialization.Encoding.Raw,
                                       serialization.PublicFormat.Raw)
signature = key.sign(TAG + b"\n" + payload)

print(public.hex())
print(json.dumps({
    "format": TAG.decode(),
    "payload": base64.b64encode(payload).decode(),
    "signature": base64.b64encode(signature).decode(),
}))
