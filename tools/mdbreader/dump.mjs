// Prints every user table of an Access file as JSON: {table: [{column: value}]},
// binary values as {"base64": "..."}. Usage: node dump.mjs FILE
import MDBReader from "mdb-reader";
import { readFileSync } from "node:fs";

const reader = new MDBReader(readFileSync(process.argv[2]));
const out = {};
for (const name of reader.getTableNames()) {
    out[name] = reader.getTable(name).getData().map((row) => {
        const plain = {};
        for (const [key, value] of Object.entries(row)) {
            plain[key] = Buffer.isBuffer(value) ? { base64: value.toString("base64") } : value;
        }
        return plain;
    });
}
process.stdout.write(JSON.stringify(out));
