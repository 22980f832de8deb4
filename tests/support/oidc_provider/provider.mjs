// An OpenID Connect provider for the tests, on 127.0.0.1 at a free port.
//
// It prints "listening on http://127.0.0.1:PORT", then reads one line of JSON from its
// standard input naming the one client it serves:
//   {"clientId": "...", "clientSecret": "...", "redirectUri": "..."}
//   (and "signing": "RS256" or "ES256", the ID tokens' signature, RS256 when not given)
// (the relying party's port is known only once the provider's issuer is). Any login
// name signs in with any password; "NAME" gets the e-mail NAME@example.test, and a
// name with an "@" is its own e-mail.
//
// For a try by hand: `node provider.mjs PORT CLIENT_JSON` listens on that port, serves
// that client at once and runs until it is stopped.
import { generateKeyPairSync } from 'node:crypto';
import http from 'node:http';
import readline from 'node:readline';
import Provider from 'oidc-provider';

let handler = null;
const server = http.createServer((req, res) => {
  if (handler) {
    handler(req, res);
  } else {
    res.writeHead(503).end();
  }
});

function accountOf(login) {
  const email = login.includes('@') ? login : `${login}@example.test`;
  return {
    accountId: login,
    async claims() {
      return {
        sub: login, email, email_verified: true, name: login.split('@')[0],
      };
    },
  };
}

// Fresh keys every run, one for each signature the server checks.
function signingKeys() {
  const rsa = generateKeyPairSync('rsa', { modulusLength: 2048 }).privateKey.export({ format: 'jwk' });
  const ec = generateKeyPairSync('ec', { namedCurve: 'P-256' }).privateKey.export({ format: 'jwk' });
  return { keys: [{ ...rsa, kid: 'rsa-1', alg: 'RS256', use: 'sig' }, { ...ec, kid: 'ec-1', alg: 'ES256', use: 'sig' }] };
}

function start(client) {
  const { port } = server.address();
  const provider = new Provider(`http://127.0.0.1:${port}`, {
    clients: [{
      client_id: client.clientId,
      client_secret: client.clientSecret,
      redirect_uris: [client.redirectUri],
      grant_types: ['authorization_code'],
      response_types: ['code'],
      id_token_signed_response_alg: client.signing || 'RS256',
    }],
    async findAccount(ctx, id) { return accountOf(id); },
    claims: { openid: ['sub'], email: ['email', 'email_verified'], profile: ['name'] },
    features: { devInteractions: { enabled: true } },
    pkce: { required: () => true },
    cookies: { keys: [client.clientSecret] },
    enabledJWA: { idTokenSigningAlgValues: ['RS256', 'ES256'] },
    jwks: signingKeys(),
  });
  handler = provider.callback();
}

function serve(line) {
  try {
    start(JSON.parse(line));
    console.log('ready');
  } catch (error) {
    console.error(`cannot start: ${error.message}`);
    process.exit(1);
  }
}

const [port = '0', givenClient] = process.argv.slice(2);
server.listen(Number(port), '127.0.0.1', () => {
  console.log(`listening on http://127.0.0.1:${server.address().port}`);
  if (givenClient) {
    serve(givenClient);
    return;
  }
  const input = readline.createInterface({ input: process.stdin });
  input.once('line', serve);
  // The test's end closes the pipe, and the provider goes with it.
  input.on('close', () => process.exit(0));
});
