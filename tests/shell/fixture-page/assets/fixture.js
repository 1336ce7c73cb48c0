// The shell's stand-in page: asks the native core for the stored accounts over the RPC
// bridge, checks that an ungranted command is refused, then shows the window. Green means
// every step worked, red names the step that did not.
const host = window.__QUORVEL__;
const status = document.getElementById('status');

function report(ok, text) {
  document.body.className = ok ? 'answered' : 'failed';
  status.textContent = text;
}

function call(path) {
  const id = Math.random().toString(36).slice(2);
  return new Promise((resolve, reject) => {
    const handler = host.transformCallback((message) => {
      const payload = message && typeof message.payloadText === 'string' ? JSON.parse(message.payloadText) : null;
      if (payload && payload.id === id) resolve(payload);
    });
    host.invoke('plugin:event|listen', { event: 'rpc:transport:resp', handler })
      .then(() => host.invoke('plugin:event|emit', {
        event: 'rpc:transport',
        payload: { id, method: 'query', params: { path } },
      }))
      .catch(reject);
  });
}

async function main() {
  const answer = await call('settings.get_accounts');
  const type = answer && answer.result && answer.result.type;
  if (answer.jsonrpc !== '2.0' || (type !== 'response' && type !== 'error'))
    throw new Error('unexpected answer ' + JSON.stringify(answer));
  let refused = '';
  try {
    await host.invoke('plugin:window|set_title', { title: 'changed' });
  } catch (text) {
    refused = text;
  }
  if (typeof refused !== 'string' || !refused.includes('plugin:window|set_title'))
    throw new Error('plugin:window|set_title was not refused');
  report(true, 'settings.get_accounts answered: ' + JSON.stringify(answer.result));
}

main()
  .catch((error) => report(false, String(error)))
  .finally(() => host.invoke('plugin:window|show', { label: 'main' }));
