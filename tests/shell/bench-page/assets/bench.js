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
    const resolve = pending.get(message.payload.id);
    if (resolve) { pending.delete(message.payload.id); resolve(message.payload); }
  });
  await host.invoke('plugin:event|listen', { event: 'rpc:transport:resp', handler });
  await host.invoke('plugin:window|show', { label: 'main' });
  for (let i = 0; i < 20; i++) await call('settings.get_accounts');
  const times = [];
  for (let i = 0; i < rounds; i++) {
    const start = performance.now();
    await call('settings.get_accounts');
    times.push(performance.now() - start);
  }
  times.sort((a, b) => a - b);
  await host.invoke('plugin:event|emit', {
    event: 'bench:result',
    payload: { rounds, median_ms: times[rounds >> 1], p90_ms: times[Math.floor(rounds * 0.9)], min_ms: times[0] },
  });
}
main();
