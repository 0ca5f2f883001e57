// Checks every command wrapper in commands.ts against the native command
// table, as `tessaloom-invoke --describe-commands` prints it: the command
// exists, the body kind matches, every key (or header) the command reads is
// sent with a fitting type, and nothing is sent that it does not read. The
// wrappers are read with the TypeScript checker, so a new wrapper is covered
// without touching this file.
import { execFileSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import { dirname, join, relative, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import ts from 'typescript';
import { describe, expect, it } from 'vitest';

interface NativeArg {
  key: string;
  type: string;
  optional: boolean;
}
interface NativeCommand {
  name: string;
  runs: 'inline' | 'task';
  body: 'json' | 'raw';
  args: NativeArg[];
}

type Kind = 'string' | 'number' | 'boolean' | 'null' | 'undefined' | 'array' | 'object' | 'any';
interface SentKey {
  key: string;
  kinds: Set<Kind>;
  optional: boolean;
}
interface WrapperCall {
  wrapper: string;
  where: string;
  command: string;
  body: 'json' | 'raw' | 'none' | 'unknown';
  keys: SentKey[];
  headers: SentKey[];
}

const uiRoot = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const commandsFile = join(uiRoot, 'app', 'commands.ts');

function nativeTable(): NativeCommand[] {
  const tool = process.env.TESSALOOM_INVOKE ?? resolve(uiRoot, '..', 'build', 'tessaloom-invoke');
  if (!existsSync(tool)) throw new Error(`${tool} is missing: build the native side first (bash scripts/build.sh)`);
  return JSON.parse(execFileSync(tool, ['--describe-commands'], { encoding: 'utf8' })) as NativeCommand[];
}

function kindsOf(type: ts.Type, checker: ts.TypeChecker): Set<Kind> {
  const kinds = new Set<Kind>();
  for (const part of type.isUnion() ? type.types : [type]) {
    const flags = part.flags;
    if (flags & (ts.TypeFlags.Any | ts.TypeFlags.Unknown)) kinds.add('any');
    else if (flags & ts.TypeFlags.StringLike) kinds.add('string');
    else if (flags & ts.TypeFlags.NumberLike) kinds.add('number');
    else if (flags & ts.TypeFlags.BooleanLike) kinds.add('boolean');
    else if (flags & ts.TypeFlags.Null) kinds.add('null');
    else if (flags & (ts.TypeFlags.Undefined | ts.TypeFlags.Void)) kinds.add('undefined');
    else if (checker.isArrayType(part) || checker.isTupleType(part)) kinds.add('array');
    else kinds.add('object');
  }
  return kinds;
}

function isBytes(type: ts.Type): boolean {
  const parts = type.isUnion() ? type.types : [type];
  return parts.every((part) => ['Uint8Array', 'ArrayBuffer', 'ArrayBufferLike'].includes(part.getSymbol()?.name ?? ''));
}

function keysOf(type: ts.Type, at: ts.Node, checker: ts.TypeChecker): SentKey[] {
  return checker.getPropertiesOfType(type).map((property) => ({
    key: property.name,
    kinds: kindsOf(checker.getTypeOfSymbolAtLocation(property, at), checker),
    optional: (property.flags & ts.SymbolFlags.Optional) !== 0,
  }));
}

function wrapperName(node: ts.Node): string {
  for (let at: ts.Node | undefined = node; at; at = at.parent) {
    if ((ts.isVariableDeclaration(at) || ts.isFunctionDeclaration(at)) && at.name && ts.isIdentifier(at.name)) return at.name.text;
  }
  return '(top level)';
}

// Every `invokeCommand('name', args?, options?)` in the file, with what it sends.
function wrapperCalls(file: string, host?: ts.CompilerHost): WrapperCall[] {
  const config = ts.getParsedCommandLineOfConfigFile(join(uiRoot, 'tsconfig.json'), {}, {
    ...ts.sys,
    onUnRecoverableConfigFileDiagnostic: (d) => { throw new Error(ts.flattenDiagnosticMessageText(d.messageText, '\n')); },
  });
  const program = ts.createProgram([file], config!.options, host);
  const checker = program.getTypeChecker();
  const source = program.getSourceFile(file);
  if (!source) throw new Error(`cannot read ${file}`);
  const calls: WrapperCall[] = [];
  const visit = (node: ts.Node) => {
    if (ts.isCallExpression(node) && ts.isIdentifier(node.expression) && node.expression.text === 'invokeCommand'
      && node.arguments.length > 0 && ts.isStringLiteralLike(node.arguments[0])) {
      const [, args, options] = node.arguments;
      const call: WrapperCall = {
        wrapper: wrapperName(node),
        where: `${relative(uiRoot, file)}:${source.getLineAndCharacterOfPosition(node.getStart()).line + 1}`,
        command: node.arguments[0].text,
        body: 'none',
        keys: [],
        headers: [],
      };
      if (args) {
        const type = checker.getTypeAtLocation(args);
        if (isBytes(type)) call.body = 'raw';
        else if (kindsOf(type, checker).has('object')) {
          call.body = 'json';
          call.keys = keysOf(type, args, checker);
        } else call.body = 'unknown';
      }
      if (options) {
        const headers = checker.getTypeAtLocation(options).getProperty('headers');
        if (headers) call.headers = keysOf(checker.getTypeOfSymbolAtLocation(headers, options), options, checker);
      }
      calls.push(call);
    }
    ts.forEachChild(node, visit);
  };
  visit(source);
  return calls;
}

// What a key of each native type may carry.
const ACCEPTS: Record<string, Kind[]> = {
  string: ['string'],
  u32: ['number'],
  i64: ['number'],
  number: ['number'],
  boolean: ['boolean'],
  value: ['string', 'number', 'boolean', 'null', 'array', 'object', 'any'],
  gate: ['object', 'any'],
  array: ['array'],
  ignored: ['string', 'number', 'boolean', 'null', 'undefined', 'array', 'object', 'any'],
  'header-text': ['string'],
  'header-number': ['string'],
  'header-list': ['string'],
};

function sentFaults(call: WrapperCall, command: string, declared: NativeArg[], sent: SentKey[], what: string): string[] {
  const faults: string[] = [];
  const of = `${call.wrapper} (${call.where})`;
  for (const arg of declared) {
    const key = sent.find((k) => k.key === arg.key);
    if (!key) {
      if (!arg.optional) faults.push(`${of} does not send ${what} \`${arg.key}\` that ${command} reads as ${arg.type}`);
      continue;
    }
    const allowed = new Set<Kind>(ACCEPTS[arg.type] ?? []);
    if (arg.optional) {
      allowed.add('null');
      allowed.add('undefined');
    }
    const wrong = [...key.kinds].filter((kind) => !allowed.has(kind));
    if (key.optional && !allowed.has('undefined')) wrong.push('undefined');
    if (wrong.length > 0) {
      faults.push(`${of} sends ${what} \`${arg.key}\` as ${[...key.kinds].join(' | ')}${key.optional ? ' (may be left out)' : ''}`
        + ` but ${command} reads it as ${arg.optional ? 'optional ' : ''}${arg.type}`);
    }
  }
  for (const key of sent) {
    if (!declared.some((arg) => arg.key === key.key)) faults.push(`${of} sends ${what} \`${key.key}\` that ${command} does not read`);
  }
  return faults;
}

function contractFaults(calls: WrapperCall[], table: NativeCommand[]): string[] {
  const faults: string[] = [];
  for (const call of calls) {
    const of = `${call.wrapper} (${call.where})`;
    const command = table.find((c) => c.name === call.command);
    if (!command) {
      faults.push(`${of} calls ${call.command}, which the native command table does not have`);
      continue;
    }
    if (command.body === 'raw') {
      if (call.body !== 'raw') faults.push(`${of} sends ${call.command} a ${call.body} body; it takes raw bytes with headers`);
      faults.push(...sentFaults(call, call.command, command.args, call.headers, 'header'));
    } else {
      if (call.body === 'raw' || call.body === 'unknown') faults.push(`${of} sends ${call.command} a ${call.body} body; it takes a JSON object`);
      if (call.headers.length > 0) faults.push(`${of} sends headers to ${call.command}, which reads keys of its JSON object`);
      faults.push(...sentFaults(call, call.command, command.args, call.keys, 'key'));
    }
  }
  return faults;
}

// A compiler host that serves one in-memory file beside commands.ts, so the
// checker itself can be shown a broken wrapper.
function hostWith(file: string, text: string): ts.CompilerHost {
  const host = ts.createCompilerHost({});
  const read = host.getSourceFile.bind(host);
  host.getSourceFile = (name, language, ...rest) =>
    name === file ? ts.createSourceFile(name, text, language) : read(name, language, ...rest);
  host.fileExists = ((exists) => (name: string) => name === file || exists(name))(host.fileExists.bind(host));
  return host;
}

// Type-checking the wrappers takes seconds on a busy machine.
describe('command wrappers against the native command table', { timeout: 120_000 }, () => {
  const table = nativeTable();

  it('every wrapper sends what its command reads', () => {
    const calls = wrapperCalls(commandsFile);
    expect(calls.map((c) => c.command)).toEqual(expect.arrayContaining(['parse_telemetry', 'video_begin', 'write_frames_rgba']));
    expect(contractFaults(calls, table)).toEqual([]);
  });

  it('names the wrapper and the key when they disagree', () => {
    const file = join(uiRoot, 'app', 'brokenCommands.ts');
    const text = `import { invokeCommand } from './commands';
export const fileExists = (path: string) => invokeCommand<boolean>('file_exists', { paht: path });
export const setQuitGuard = (on: boolean | null) => invokeCommand<null>('set_quit_guard', { on });
export const deleteProject = (file: string, folder?: string) => invokeCommand<null>('delete_project', { file, folder });
export const saveBinaryFile = (bytes: Uint8Array) => invokeCommand<null>('save_binary_file', bytes, { headers: { file: 'x' } });
export const videoWrite = (rawlen: number) => invokeCommand<null>('video_write', { rawlen });
export const tiles = () => invokeCommand('fetch_tiles');
`;
    expect(contractFaults(wrapperCalls(file, hostWith(file, text)), table)).toEqual([
      'fileExists (app/brokenCommands.ts:2) does not send key `path` that file_exists reads as string',
      'fileExists (app/brokenCommands.ts:2) sends key `paht` that file_exists does not read',
      'setQuitGuard (app/brokenCommands.ts:3) sends key `on` as null | boolean but set_quit_guard reads it as boolean',
      'saveBinaryFile (app/brokenCommands.ts:5) does not send header `path` that save_binary_file reads as header-text',
      'saveBinaryFile (app/brokenCommands.ts:5) sends header `file` that save_binary_file does not read',
      'videoWrite (app/brokenCommands.ts:6) sends video_write a json body; it takes raw bytes with headers',
      'videoWrite (app/brokenCommands.ts:6) does not send header `rawlen` that video_write reads as header-number',
      'videoWrite (app/brokenCommands.ts:6) does not send header `lens` that video_write reads as header-list',
      'tiles (app/brokenCommands.ts:7) calls fetch_tiles, which the native command table does not have',
    ]);
  });
});
