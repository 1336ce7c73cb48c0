// Times RPC calls page -> native core -> page, one after the other, and hands the timings to
// the native side as the event "bench:result".
const host = window.__QUORVEL__;
const pending = new Map();
const rounds = 500;

function call(path) {
  const id = Math.random().toString(36).slice(2);
  return new Promise((resolve) => {
    pending.set(id, resolve);
    host.invoke('plugin:event|emit', { event: 'rpc:transport', payload: { id, method: 'query', params: { path } } });
  });
}

async function main() {
  const handler = host.transformCallback((message) => {
    const payload = JSON.parse(message.payloadText);
    const resolve = pending.get(payload.id);
    if (resolve) { pending.delete(payload.id); resolve(payload); }
  });
  await host.invoke('plugin:event|listen', { event: 'rpc:transport:resp', handler });
  await host.invoke('plugin:window|show', { label: 'main' });
  for (let i = 0; i < 20; i++) await call('settings.get_accounts');
  // The page's clock is coarse (about 1 ms): time batches of ten calls and take each batch's
  // mean as one sample.
  const times = [];
  for (let i = 0; i < rounds / 10; i++) {
    const start = performance.now();
    for (let j = 0; j < 10; j++) await call('settings.get_accounts');
    times.push((performance.now() - start) / 10);
  }
  times.sort((a, b) => a - b);
  const samples = times.length;
  await host.invoke('plugin:event|emit', {
    event: 'bench:result',
    payload: { calls: rounds, median_ms: times[samples >> 1], p90_ms: times[Math.floor(samples * 0.9)], min_ms: times[0] },
  });
}
main();
