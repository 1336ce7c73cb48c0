// Reading one answer of 100 licences, the page's hot path: `vitest bench --run src/lib/exactJson.bench.ts`.
// Before: the answer reached the page as a script literal, read as JSON.parse reads it.
import { bench, describe } from "vitest";
import { readJson } from "./exactJson";

function licence(i: number, metadata: string): string {
  return (
    `{"account_id":"acc-1","expiry":"2026-0${(i % 9) + 1}-01T12:30:45.123Z","group_id":null,"id":"lic-${i}-0b5381a3-4f7c-4e1a-9d2b-6b1f3f1c2d${i % 10}0",` +
    `"key":"KEY-${i}-ABCD-EFGH-IJKL-MNOP","max_cores":null,"max_machines":${i % 7},"max_processes":null,"max_users":null,"max_uses":100,` +
    `"metadata":${metadata},"name":"Licence ${i}","owner_id":"user-${i}","permissions":["license.validate","machine.create"],` +
    `"policy":"pol-${i % 5}","product_id":"prod-1","protected":false,"status":"ACTIVE","suspended":false,"uses":${i * 3}}`
  );
}

function answer(metadataOf: (i: number) => string): string {
  const rows = Array.from({ length: 100 }, (_, i) => licence(i, metadataOf(i)));
  return `{"jsonrpc":"2.0","id":"k3j5x8q0v1","result":{"type":"response","data":[${rows.join(",")}]}}`;
}

const plain = answer((i) => `{"team":"ops","seats":${i},"tags":["a","b"]}`);
const decimals = answer((i) => `{"team":"ops","price":${i}.99,"ratio":0.1000000000000000055511151231257827,"big":9007199254740993}`);

describe("an answer of 100 licences, integers only in metadata", () => {
  bench("JSON.parse (before)", () => void JSON.parse(plain));
  bench("readJson (after)", () => void readJson(plain));
});

describe("an answer of 100 licences, decimals and a long integer in every metadata", () => {
  bench("JSON.parse (before, rounds them)", () => void JSON.parse(decimals));
  bench("readJson (after, keeps them)", () => void readJson(decimals));
});
