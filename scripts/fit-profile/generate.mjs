// Writes backend/src/parse/fit/fit_profile_tables.cpp from the FIT SDK's
// published profile. Run by hand after changing the SDK version in
// package.json (`npm ci && npm run generate`); the output is committed, so
// builds never need Node or the SDK.

import { Profile } from "@garmin/fitsdk";
import { writeFileSync } from "node:fs";
import { fileURLToPath } from "node:url";
import path from "node:path";

const here = path.dirname(fileURLToPath(import.meta.url));
const outFile = path.resolve(here, "../../backend/src/parse/fit/fit_profile_tables.cpp");

// The SDK spells profile names in camelCase; the profile itself (and every
// file tool) uses snake_case. Digits stay attached to the word before them,
// except in the names below, where the profile separates them.
const SNAKE_EXCEPTIONS = {
    eventTimestamp12: "event_timestamp_12",
    timestamp16: "timestamp_16",
    timestamp32k: "timestamp_32k",
    timestampMin8: "timestamp_min_8",
    speed1s: "speed_1s",
    cycles16: "cycles_16",
    distance16: "distance_16",
    activeTime16: "active_time_16",
    vo2Max: "vo2_max",
};

function snake(name) {
    if (typeof name !== "string") return String(name);
    if (SNAKE_EXCEPTIONS[name]) return SNAKE_EXCEPTIONS[name];
    // A run of capitals is one word ("ohrIIA" -> "ohr_iia").
    return name
        .replace(/([a-z0-9])([A-Z])/g, "$1_$2")
        .replace(/([A-Z]+)([A-Z][a-z])/g, "$1_$2")
        .toLowerCase();
}

const BASE_TYPES = {
    enum: 0x00, sint8: 0x01, uint8: 0x02, sint16: 0x83, uint16: 0x84, sint32: 0x85, uint32: 0x86,
    string: 0x07, float32: 0x88, float64: 0x89, uint8z: 0x0a, uint16z: 0x8b, uint32z: 0x8c,
    byte: 0x0d, sint64: 0x8e, uint64: 0x8f, uint64z: 0x90, bool: 0x00,
};

// Type table: index 0 is "plain number", 1 "text", 2 "date_time"; named
// enumerations follow, each with its values sorted for binary search.
const typeIndex = new Map();
const types = [
    { name: "", kind: "Number", values: [] },
    { name: "string", kind: "Text", values: [] },
    { name: "date_time", kind: "DateTime", values: [] },
];
function typeOf(typeName) {
    if (typeName === "string") return 1;
    if (typeName === "dateTime") return 2;
    if (!(typeName in Profile.types) || typeName === "localDateTime") return 0;
    if (typeIndex.has(typeName)) return typeIndex.get(typeName);
    const values = Object.entries(Profile.types[typeName])
        .filter(([, v]) => typeof v === "string")
        .map(([k, v]) => [Number(k), snake(v)])
        .sort((a, b) => a[0] - b[0]);
    types.push({ name: snake(typeName), kind: "Named", values });
    typeIndex.set(typeName, types.length - 1);
    return types.length - 1;
}

function num(x) {
    const v = Number(x);
    if (!Number.isFinite(v)) throw new Error(`bad number ${x}`);
    return Number.isInteger(v) ? `${v}.0` : String(v);
}
function str(s) {
    return JSON.stringify(s ?? "");
}
function first(x, fallback) {
    if (Array.isArray(x)) return x.length === 1 ? x[0] : fallback;
    return x ?? fallback;
}

const messages = [];
const fields = [];
const subFields = [];
const subFieldMaps = [];
const components = [];

function addComponents(owner, messageFields) {
    const begin = components.length;
    owner.components.forEach((target, i) => {
        const targetField = messageFields[Number(target)];
        if (!targetField) throw new Error(`component target ${target} missing`);
        components.push({
            field: Number(target),
            bits: owner.bits[i],
            accumulate: targetField.isAccumulated,
            scale: Array.isArray(owner.scale) ? owner.scale[i] : owner.scale,
            offset: Array.isArray(owner.offset) ? owner.offset[i] : owner.offset,
        });
    });
    return [begin, components.length - begin];
}

const messageNums = Object.keys(Profile.messages).map(Number).sort((a, b) => a - b);
for (const mesgNum of messageNums) {
    const mesg = Profile.messages[mesgNum];
    const byName = new Map(Object.values(mesg.fields).map((f) => [f.name, f.num]));
    const fieldBegin = fields.length;
    const fieldNums = Object.keys(mesg.fields).map(Number).sort((a, b) => a - b);
    for (const fieldNum of fieldNums) {
        const f = mesg.fields[fieldNum];
        const [compBegin, compCount] = addComponents(f, mesg.fields);
        const subBegin = subFields.length;
        for (const s of f.subFields) {
            const [sCompBegin, sCompCount] = addComponents(s, mesg.fields);
            const mapBegin = subFieldMaps.length;
            for (const m of s.map) {
                if (!byName.has(m.name)) throw new Error(`sub-field reference ${m.name} missing`);
                subFieldMaps.push({ field: byName.get(m.name), value: m.value });
            }
            subFields.push({
                name: snake(s.name), type: typeOf(s.type),
                scale: first(s.scale, 1), offset: first(s.offset, 0), units: first(s.units, ""),
                compBegin: sCompBegin, compCount: sCompCount,
                mapBegin, mapCount: subFieldMaps.length - mapBegin,
            });
        }
        fields.push({
            num: f.num, name: snake(f.name), type: typeOf(f.type), baseType: BASE_TYPES[f.baseType], array: f.array,
            accumulated: f.isAccumulated,
            // A field whose components carry several scales has no scale of its own.
            scale: first(f.scale, 1), offset: first(f.offset, 0), units: first(f.units, ""),
            compBegin, compCount, subBegin, subCount: subFields.length - subBegin,
        });
    }
    messages.push({ num: mesgNum, name: snake(mesg.name), fieldBegin, fieldCount: fields.length - fieldBegin });
}

const typeValues = [];
const typeRows = types.map((t) => {
    const begin = typeValues.length;
    typeValues.push(...t.values);
    return { ...t, begin, count: t.values.length };
});

const v = Profile.version;
const lines = [];
lines.push(`// Generated by scripts/fit-profile/generate.mjs from FIT profile ${v.major}.${v.minor}.${v.patch}. Do not edit.`);
lines.push(`#include "parse/fit/fit_profile.h"`);
lines.push(``);
lines.push(`namespace tl::fit {`);
lines.push(`namespace {`);
lines.push(``);
lines.push(`constexpr ProfileType kTypes[] = {`);
for (const t of typeRows) lines.push(`    { ${str(t.name)}, ProfileTypeKind::${t.kind}, ${t.begin}, ${t.count} },`);
lines.push(`};`);
lines.push(``);
lines.push(`constexpr ProfileTypeValue kTypeValues[] = {`);
for (const [value, name] of typeValues) lines.push(`    { ${value}u, ${str(name)} },`);
lines.push(`};`);
lines.push(``);
lines.push(`constexpr ProfileComponent kComponents[] = {`);
for (const c of components) lines.push(`    { ${c.field}, ${c.bits}, ${c.accumulate}, ${num(c.scale)}, ${num(c.offset)} },`);
lines.push(`};`);
lines.push(``);
lines.push(`constexpr ProfileSubFieldMap kSubFieldMaps[] = {`);
for (const m of subFieldMaps) lines.push(`    { ${m.field}, ${m.value}u },`);
lines.push(`};`);
lines.push(``);
lines.push(`constexpr ProfileSubField kSubFields[] = {`);
for (const s of subFields)
    lines.push(`    { ${str(s.name)}, ${s.type}, ${num(s.scale)}, ${num(s.offset)}, ${str(s.units)}, ${s.compBegin}, ${s.compCount}, ${s.mapBegin}, ${s.mapCount} },`);
lines.push(`};`);
lines.push(``);
lines.push(`constexpr ProfileField kFields[] = {`);
for (const f of fields)
    lines.push(`    { ${f.num}, ${str(f.name)}, ${f.type}, 0x${f.baseType.toString(16).padStart(2, "0")}, ${f.array}, ${f.accumulated}, ${num(f.scale)}, ${num(f.offset)}, ${str(f.units)}, ${f.compBegin}, ${f.compCount}, ${f.subBegin}, ${f.subCount} },`);
lines.push(`};`);
lines.push(``);
lines.push(`constexpr ProfileMessage kMessages[] = {`);
for (const m of messages) lines.push(`    { ${m.num}, ${str(m.name)}, ${m.fieldBegin}, ${m.fieldCount} },`);
lines.push(`};`);
lines.push(``);
lines.push(`}`);
lines.push(``);
lines.push(`ProfileTables const& profile_tables()`);
lines.push(`{`);
lines.push(`    static constexpr ProfileTables tables { kMessages, kFields, kSubFields, kSubFieldMaps, kComponents, kTypes, kTypeValues };`);
lines.push(`    return tables;`);
lines.push(`}`);
lines.push(``);
lines.push(`}`);
lines.push(``);

writeFileSync(outFile, lines.join("\n"));
console.log(`wrote ${path.relative(process.cwd(), outFile)}: ${messages.length} messages, ${fields.length} fields, ${subFields.length} sub-fields, ${components.length} components, ${types.length} types, ${typeValues.length} named values`);
