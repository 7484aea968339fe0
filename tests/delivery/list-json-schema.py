"""The output of `ravel_tool list --json` in several situations is valid
against the schema shipped for it, and the schema refuses what it should:
    list-json-schema.py <ravel_tool> <schema file> <example driver folder>
Needs Debian's python3-jsonschema (scripts/install-deps.sh --all)."""
import json
import os
import shutil
import subprocess
import sys
import tempfile

try:
    import jsonschema
except ImportError:
    sys.exit("list-json-schema: python3-jsonschema is missing; run scripts/install-deps.sh --all")

exe, schema_path, example = sys.argv[1:4]
with open(schema_path, encoding="utf-8") as f:
    schema = json.load(f)
jsonschema.Draft202012Validator.check_schema(schema)
validator = jsonschema.Draft202012Validator(schema)

failures = []


def check(what, document, valid=True):
    errors = [e.message for e in validator.iter_errors(document)]
    if valid and errors:
        failures.append(f"{what}: not valid against the schema: {errors}")
    if not valid and not errors:
        failures.append(f"{what}: the schema takes it, but it should refuse it")


with tempfile.TemporaryDirectory(prefix="ravel_schema.") as work:
    app = os.path.join(work, "app")
    os.mkdir(app)
    tool = os.path.join(app, "ravel_tool")
    shutil.copy2(exe, tool)
    folder = os.path.join(app, "Prüfung driver")
    shutil.copytree(example, folder)

    def listing(*args):
        run = subprocess.run([tool, *args], capture_output=True)
        if run.returncode != 0:
            sys.exit(f"list-json-schema: ravel_tool {' '.join(args)}: status {run.returncode}: {run.stderr!r}")
        return json.loads(run.stdout)

    # First run: no file, nothing set.
    check("first run", listing("list", "--json"))
    subprocess.run([tool, "set", "--folder", folder, "--mcu", "zr5b1", "--all", "--deselect", "ADC"], check=True)
    selected = listing("list", "--json")
    check("a selection", selected)
    check("another series", listing("list", "--json", "--mcu", "ALL"))
    # A library update: a USB line the configuration does not list.
    source = os.path.join(folder, "drv.c")
    with open(source, encoding="utf-8", newline="") as f:
        code = f.read()
    with open(source, "w", encoding="utf-8", newline="") as f:
        f.write(code.replace("    UART_CreateFile,", "    UART_CreateFile,\r\n    USB_CreateFile,", 1))
    updated = listing("list", "--json")
    check("a library IP not listed", updated)
    unlisted = updated["library"]["unlisted"]
    if [ip["name"] for ip in unlisted] != ["USB"] or unlisted[0]["lines"][0]["file"] != source:
        failures.append(f"a library IP not listed: {updated['library']}")
    with open(source, "w", encoding="utf-8", newline="") as f:
        f.write(code)

    # A hand-edited file: odd parts texts, a series without parts, no folder.
    ini = os.path.join(app, "ravel_tool.ini")
    with open(ini, encoding="utf-8") as f:
        text = f.read()
    text = text.replace('ZR5A1="KQ2260"', 'ZR5A1="KQ1; ;KQ2;"').replace('ZR5C1="KQ2210"', 'ZR5C1=""')
    text = "\n".join(line for line in text.split("\n") if not line.startswith("Path="))
    with open(ini, "w", encoding="utf-8") as f:
        f.write(text)
    edited = listing("list", "--json", "--mcu", "zr5c1")
    check("a hand-edited file", edited)
    if edited["series"][1]["parts"] != ["KQ1", "KQ2"] or edited["series"][3]["parts"] != []:
        failures.append(f"a hand-edited file: parts {edited['series']}")

    # What the schema is for: it refuses a listing that has lost or changed a key.
    old = json.loads(json.dumps(selected))
    old["series"][0]["parts"] = ";".join(old["series"][0]["parts"])
    check("parts as one text", old, valid=False)
    for key in ("schema", "mcu", "current"):
        missing = {k: v for k, v in selected.items() if k != key}
        check(f"without {key}", missing, valid=False)
    check("schema 2", dict(selected, schema=2), valid=False)
    check("an undocumented key", dict(selected, extra=True), valid=False)
    unselected = json.loads(json.dumps(selected))
    unselected["ips"][0]["index"] = -1
    check("a negative index", unselected, valid=False)

for failure in failures:
    print("list-json-schema: " + failure)
sys.exit(1 if failures else 0)
