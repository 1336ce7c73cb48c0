// A stateful stand-in for the licensing service, on 127.0.0.1 only, for the screens' journeys.
//
// It keeps JSON:API resources per account in memory and answers the routes the console uses:
//   GET    /v1/accounts/{account}/{type}[?filters&page[size]&(page[number]|page[cursor])|limit]
//   GET    /v1/accounts/{account}/{type}/{id}
//   POST   /v1/accounts/{account}/{type}
//   PATCH  /v1/accounts/{account}/{type}/{id}
//   DELETE /v1/accounts/{account}/{type}/{id}
//   POST|DELETE /v1/accounts/{account}/{type}/{id}/actions/{action}
//   GET    /v1/accounts/{account}/licenses/{id}/machines
// Every request is recorded raw (method, path with query, parsed body, body text) so a journey can assert what
// reached the service, and chosen requests can be refused with a JSON:API error.
//
//   const service = await startService({ account: "acme-prod", apiVersion: "1.8" });
//   const product = service.add("products", { attributes: { name: "Pro" } });
//   service.refuse({ method: "POST", path: /\/licenses\/[^/]+\/actions\/suspend$/, status: 422, detail: "..." });
//   service.refuse({ method: "GET", path: /\/licenses$/, query: (q) => q.has("page[cursor]"), status: 429, retryAfter: 1 });
//   const release = service.hold({ method: "PATCH", path: /\/licenses\/[^/]+$/ }); ... release();
//
// Lists page as the service does: newest first; `page[size]` and `page[number]` take 1-100 (400
// otherwise, so a list is read past page 100 by `page[cursor]`, the id of the last record received,
// exclusive); without `page`, `limit` caps the answer.

import { randomUUID } from "node:crypto";
import { createServer } from "node:http";

const clock = () => new Date().toISOString();

// The service keeps numbers as they were written (integers beyond 2^53, decimals of any length),
// which a JavaScript number does not: a number that would not come back as written is held as a
// RawNumber and written back with its own digits.
export class RawNumber {
  constructor(text) {
    this.text = text;
  }
  toString() {
    return this.text;
  }
}
const RAW_MARK = "\u0000raw-number:";

/** JSON.parse, except that numbers a JavaScript number would change become RawNumbers. */
export function parseExact(text) {
  let marked = "";
  let copied = 0;
  for (let i = 0; i < text.length; ) {
    const c = text[i];
    if (c === '"') {
      for (i++; i < text.length && text[i] !== '"'; i++) if (text[i] === "\\") i++;
      i++;
    } else if (c === "-" || (c >= "0" && c <= "9")) {
      const start = i;
      while (i < text.length && /[-+.\deE]/.test(text[i])) i++;
      const number = text.slice(start, i);
      if (String(Number(number)) !== number) {
        marked += `${text.slice(copied, start)}"\\u0000raw-number:${number}"`;
        copied = i;
      }
    } else {
      i++;
    }
  }
  if (copied === 0) return JSON.parse(text);
  return JSON.parse(marked + text.slice(copied), (_key, value) =>
    typeof value === "string" && value.startsWith(RAW_MARK) ? new RawNumber(value.slice(RAW_MARK.length)) : value,
  );
}

/** JSON.stringify, RawNumbers with their digits. */
export function writeExact(value) {
  const text = JSON.stringify(value, (_key, v) => (v instanceof RawNumber ? RAW_MARK + v.text : v));
  return text.includes("raw-number:") ? text.replace(/"\\u0000raw-number:([-+.\deE]+)"/g, "$1") : text;
}

// What the service fills in when a create leaves a member out.
const defaults = {
  products: () => ({ name: null, code: null, distributionStrategy: "LICENSED", url: null, platforms: [], permissions: [], metadata: {} }),
  policies: () => ({
    name: null, duration: null, strict: false, floating: false, scheme: null, requireHeartbeat: false,
    heartbeatDuration: null, heartbeatCullStrategy: "DEACTIVATE_DEAD", heartbeatResurrectionStrategy: "NO_REVIVE",
    heartbeatBasis: "FROM_CREATION", machineUniquenessStrategy: "UNIQUE_PER_LICENSE", machineMatchingStrategy: "MATCH_ANY",
    componentUniquenessStrategy: "UNIQUE_PER_MACHINE", componentMatchingStrategy: "MATCH_ANY",
    expirationStrategy: "RESTRICT_ACCESS", expirationBasis: "FROM_CREATION", renewalBasis: "FROM_EXPIRY",
    transferStrategy: "KEEP_EXPIRY", authenticationStrategy: "TOKEN", machineLeasingStrategy: "PER_LICENSE",
    processLeasingStrategy: "PER_MACHINE", overageStrategy: "NO_OVERAGE", maxMachines: null, maxProcesses: null,
    maxCores: null, maxUses: null, encrypted: false, protected: false, requireCheckIn: false, checkInInterval: null,
    checkInIntervalCount: null, usePool: false, maxLicenses: null, maxUsers: null, metadata: {},
  }),
  licenses: () => ({
    name: null, key: randomKey(), expiry: null, status: "ACTIVE", uses: 0, suspended: false, protected: false,
    maxMachines: null, maxProcesses: null, maxCores: null, maxUses: null, maxUsers: null, permissions: [], metadata: {},
  }),
  machines: () => ({
    fingerprint: null, name: null, ip: null, hostname: null, platform: null, cores: null, requireHeartbeat: false,
    heartbeatStatus: "NOT_STARTED", heartbeatDuration: null, lastHeartbeat: null, metadata: {},
  }),
  users: () => ({ email: null, firstName: null, lastName: null, status: "ACTIVE", role: "user", permissions: [], metadata: {} }),
  "webhook-endpoints": () => ({ url: null, subscriptions: ["*"], signatureAlgorithm: "ed25519", apiVersion: "1.7" }),
  "webhook-events": () => ({
    endpoint: null, payload: "{}", event: null, status: "DELIVERING", lastResponseCode: null, lastResponseBody: null,
  }),
};

// The lifecycle actions, as changes of a stored resource; "remove" deletes it.
const actions = {
  licenses: {
    suspend: (r) => Object.assign(r.attributes, { suspended: true, status: "SUSPENDED" }),
    reinstate: (r) => Object.assign(r.attributes, { suspended: false, status: "ACTIVE" }),
    renew: (r) => {
      const from = r.attributes.expiry ? new Date(r.attributes.expiry) : new Date();
      r.attributes.expiry = new Date(from.getTime() + 30 * 86400 * 1000).toISOString();
    },
    revoke: () => "remove",
  },
  machines: { reset: (r) => Object.assign(r.attributes, { heartbeatStatus: "NOT_STARTED", lastHeartbeat: null }) },
  users: {
    ban: (r) => Object.assign(r.attributes, { status: "BANNED" }),
    unban: (r) => Object.assign(r.attributes, { status: "ACTIVE" }),
  },
  "webhook-events": { retry: (r) => Object.assign(r.attributes, { status: "DELIVERING" }) },
};

// Filters whose query name differs from the relationship or attribute they select on.
const filterAliases = { user: "owner" };

function randomKey() {
  return randomUUID().toUpperCase().replace(/-/g, "").replace(/(.{6})(?=.)/g, "$1-");
}

function relationshipId(resource, name) {
  return resource.relationships?.[name]?.data?.id ?? null;
}

function relation(type, id) {
  return { data: id === null || id === undefined ? null : { type, id } };
}

const errorTitles = { 400: "Bad request", 401: "Unauthorized", 404: "Not found", 429: "Too many requests" };
const errorCodes = { 400: "PARAMETER_INVALID", 404: "NOT_FOUND", 429: "THROTTLED" };

function jsonApiError(status, detail, code, source) {
  const title = errorTitles[status] ?? "Unprocessable resource";
  const error = { title, detail, code: code ?? errorCodes[status] ?? "INVALID" };
  if (source) error.source = source;
  return { errors: [error] };
}

/** A page parameter's refusal as the service words it, or null when it takes the value. */
function pageRefusal(query, name) {
  const text = query.get(`page[${name}]`);
  if (text === null) return null;
  const value = Number(text);
  if (Number.isInteger(value) && value >= 1 && value <= 100) return null;
  return jsonApiError(400, `page ${name} must be a number between 1 and 100 (got ${text})`, undefined, { parameter: `page[${name}]` });
}

export async function startService({ account = "acme-prod", apiVersion } = {}) {
  const stores = new Map(); // account -> type -> resources, newest last
  const requests = [];
  const refusals = [];
  const holds = [];

  const store = (acc, type) => {
    if (!stores.has(acc)) stores.set(acc, new Map());
    const kinds = stores.get(acc);
    if (!kinds.has(type)) kinds.set(type, []);
    return kinds.get(type);
  };
  const find = (acc, type, id) => store(acc, type).find((r) => r.id === id) ?? null;

  // Relationships the service derives: a licence's product from its policy, a machine's from its licence.
  function derive(acc, resource, given) {
    const rel = (resource.relationships ??= {});
    if (resource.type === "licenses") {
      const policy = find(acc, "policies", relationshipId(resource, "policy"));
      if (policy && !rel.product) rel.product = relation("products", relationshipId(policy, "product"));
      if (policy && given.protected === undefined) resource.attributes.protected = policy.attributes.protected;
    }
    if (resource.type === "machines") {
      const license = find(acc, "licenses", relationshipId(resource, "license"));
      if (license) {
        rel.policy ??= relation("policies", relationshipId(license, "policy"));
        rel.product ??= relation("products", relationshipId(license, "product"));
        if (rel.owner === undefined) rel.owner = relation("users", relationshipId(license, "owner"));
        // A machine's heartbeat requirement is its licence's policy's.
        const policy = find(acc, "policies", relationshipId(license, "policy"));
        if (policy && given.requireHeartbeat === undefined) resource.attributes.requireHeartbeat = policy.attributes.requireHeartbeat;
        if (policy && given.heartbeatDuration === undefined) resource.attributes.heartbeatDuration = policy.attributes.heartbeatDuration;
      }
    }
    rel.account = relation("accounts", acc);
  }

  function make(acc, type, { id, attributes = {}, relationships = {} } = {}) {
    const now = clock();
    const resource = {
      id: id ?? randomUUID(),
      type,
      attributes: { ...(defaults[type]?.() ?? {}), created: now, updated: now, ...attributes },
      relationships: { ...relationships },
    };
    if (type === "users") {
      const a = resource.attributes;
      a.fullName ??= [a.firstName, a.lastName].filter(Boolean).join(" ") || null;
    }
    derive(acc, resource, attributes);
    return resource;
  }

  function matches(acc, resource, name, value) {
    const key = filterAliases[name] ?? name;
    const related = resource.relationships?.[key]?.data;
    if (related !== undefined) {
      if (related === null) return false;
      if (related.id === value) return true;
      // The service's user filter takes an e-mail address as well as an id.
      const target = find(acc, related.type, related.id);
      return target?.attributes?.email === value;
    }
    const attribute = resource.attributes?.[key];
    if (attribute === undefined) return true; // an unknown filter is ignored, as the service does
    return String(attribute).toLowerCase() === String(value).toLowerCase();
  }

  /** One page of a list: `{ data }`, or `{ refusal }` for paging the service refuses. */
  function list(acc, type, query, scope) {
    let all = [...store(acc, type)].reverse(); // newest first
    if (scope) all = all.filter(scope);
    for (const [name, value] of query) {
      if (name === "limit" || name.startsWith("page[")) continue;
      all = all.filter((r) => matches(acc, r, name, value));
    }
    const refusal = pageRefusal(query, "size") ?? pageRefusal(query, "number");
    if (refusal) return { refusal };
    const size = Number(query.get("page[size]") ?? query.get("limit") ?? 10);
    const cursor = query.get("page[cursor]");
    if (cursor !== null) {
      // The records after the one named, however far down the list it lies.
      const at = all.findIndex((r) => r.id === cursor);
      return { data: at < 0 ? [] : all.slice(at + 1, at + 1 + size) };
    }
    const number = Number(query.get("page[number]") ?? 1);
    return { data: all.slice((number - 1) * size, number * size) };
  }

  function answerList(res, page) {
    return page.refusal ? answer(res, 400, page.refusal) : answer(res, 200, { data: page.data });
  }

  function answer(res, status, body) {
    // The version header tells the console which features the service has (product codes from 1.8).
    const headers = { "Content-Type": "application/vnd.api+json" };
    if (apiVersion) headers["Keygen-Version"] = apiVersion;
    res.writeHead(status, headers);
    res.end(body === undefined ? "" : writeExact(body));
  }

  function handle(req, res, text, released = false) {
    const url = new URL(req.url, "http://127.0.0.1");
    let body = null;
    try {
      body = text ? parseExact(text) : null;
    } catch {
      body = text;
    }
    const entry = { method: req.method, url: req.url, path: url.pathname, query: url.searchParams, body, text, headers: req.headers };
    if (!released) {
      requests.push(entry);
      const held = holds.find((h) => !h.answer && h.method === req.method && h.path.test(url.pathname));
      if (held) return void (held.answer = () => handle(req, res, text, true));
    }

    const at = refusals.findIndex(
      (r) => r.method === req.method && r.path.test(url.pathname) && (!r.query || r.query(url.searchParams)) && r.times !== 0,
    );
    if (at >= 0) {
      const refusal = refusals[at];
      if (refusal.times > 0) refusal.times -= 1;
      if (refusal.retryAfter !== undefined) res.setHeader("Retry-After", String(refusal.retryAfter));
      return answer(res, refusal.status, refusal.body ?? jsonApiError(refusal.status, refusal.detail, refusal.code));
    }

    const parts = url.pathname.split("/").filter(Boolean).map(decodeURIComponent);
    if (parts[0] !== "v1" || parts[1] !== "accounts" || parts.length < 4) return answer(res, 404, jsonApiError(404, "No such route"));
    const [, , acc, type, id, sub, action] = parts;
    const missing = () => answer(res, 404, jsonApiError(404, `The requested ${type.replace(/s$/, "")} '${id}' was not found`));

    if (id === undefined) {
      if (req.method === "GET") return answerList(res, list(acc, type, url.searchParams));
      if (req.method === "POST") {
        const data = body?.data ?? {};
        const resource = make(acc, type, { attributes: data.attributes, relationships: data.relationships });
        store(acc, type).push(resource);
        return answer(res, 201, { data: resource });
      }
      return answer(res, 405, jsonApiError(405, "Method not allowed"));
    }

    const resource = find(acc, type, id);
    if (!resource) return missing();

    if (sub === "machines" && type === "licenses" && req.method === "GET") {
      return answerList(res, list(acc, "machines", url.searchParams, (m) => relationshipId(m, "license") === id));
    }
    if (sub === "actions" && action) {
      const act = actions[type]?.[action];
      if (!act) return answer(res, 404, jsonApiError(404, `No action ${action}`));
      const outcome = act(resource);
      resource.attributes.updated = clock();
      if (outcome === "remove") {
        store(acc, type).splice(store(acc, type).indexOf(resource), 1);
        return answer(res, 204);
      }
      return answer(res, 200, { data: resource });
    }
    if (sub !== undefined) return answer(res, 404, jsonApiError(404, "No such route"));

    if (req.method === "GET") return answer(res, 200, { data: resource });
    if (req.method === "PATCH") {
      const data = body?.data ?? {};
      Object.assign(resource.attributes, data.attributes ?? {}, { updated: clock() });
      Object.assign(resource.relationships, data.relationships ?? {});
      if (type === "users") {
        const a = resource.attributes;
        a.fullName = [a.firstName, a.lastName].filter(Boolean).join(" ") || null;
      }
      return answer(res, 200, { data: resource });
    }
    if (req.method === "DELETE") {
      store(acc, type).splice(store(acc, type).indexOf(resource), 1);
      return answer(res, 204);
    }
    return answer(res, 405, jsonApiError(405, "Method not allowed"));
  }

  const server = createServer((req, res) => {
    let text = "";
    req.setEncoding("utf8");
    req.on("data", (chunk) => {
      text += chunk;
    });
    req.on("end", () => handle(req, res, text));
  });
  await new Promise((ok) => server.listen(0, "127.0.0.1", ok));
  const url = `http://127.0.0.1:${server.address().port}`;

  return {
    url,
    /** Every request that reached the service, oldest first. */
    requests,
    /** Requests of one method whose path matches, e.g. service.sent("POST", /\/licenses$/). */
    sent: (method, path) => requests.filter((r) => r.method === method && path.test(r.path)),
    /** Stores a resource as the service would hold it and returns it (id, created and defaults filled in). */
    add(type, fields = {}, acc = account) {
      const resource = make(acc, type, fields);
      store(acc, type).push(resource);
      return resource;
    },
    /** The stored resource, or null. */
    get: (type, id, acc = account) => find(acc, type, id),
    /** Every stored resource of a kind, oldest first. */
    all: (type, acc = account) => [...store(acc, type)],
    /**
     * Answers matching requests with an error instead: { method, path: RegExp, query, status, detail, code, body,
     * times, retryAfter }. `query` (URLSearchParams => boolean) narrows the match; `times` (default 1) counts the
     * refusals, -1 refuses for ever; `retryAfter` (seconds) sends a Retry-After header, as with a 429.
     */
    refuse({ method, path, query, status = 422, detail = "refused by the stand-in", code, body, times = 1, retryAfter }) {
      refusals.push({ method, path, query, status, detail, code, body, times, retryAfter });
    },
    /** Ends the refusals still pending. */
    allow() {
      refusals.length = 0;
    },
    relation,
    close: () => new Promise((ok) => server.close(ok)),
    /**
     * Holds the answer to the next request matching { method, path: RegExp } (recorded as it
     * arrives) until the returned release() is called; a release before it arrives lets it through.
     */
    hold({ method, path }) {
      const held = { method, path, answer: null };
      holds.push(held);
      return () => {
        const at = holds.indexOf(held);
        if (at < 0) return;
        holds.splice(at, 1);
        held.answer?.();
      };
    },
  };
}
