"""Prints the program and TUNE the plug-in itself stored in an Ardour session file."""
import base64
import re
import sys

for path in sys.argv[1:]:
    text = open(path).read()
    chunk = base64.b64decode(re.search(r"<chunk>([^<]*)</chunk>", text).group(1))
    doc = chunk[chunk.find(b"<Corvelle"):chunk.find(b"</Corvelle>") + 11].decode()
    program = re.search(r'program="(\d+)"', doc).group(1)
    tune = float(re.search(r'id="tune" value="([^"]+)"', doc).group(1))
    print(f"{path.split('/')[-1]}: program {program}, TUNE {tune:.2f} Hz")
