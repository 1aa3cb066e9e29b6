'use strict';
// Runs one GraphQL request against the schema: parse, validate, execute. Documents are cached by their
// text because the client sends the same few documents over and over.

const fs = require('node:fs');
const path = require('node:path');
const { buildSchema, parse, validate, execute, getOperationAST, GraphQLError } = require('graphql');
const { attachResolvers } = require('./resolvers');

const SCHEMA_FILE = path.join(__dirname, '..', 'schema.graphql');
const CACHE_LIMIT = 200;

function loadSchema() {
  const schema = buildSchema(fs.readFileSync(SCHEMA_FILE, 'utf8'));
  attachResolvers(schema);
  return schema;
}

function createGraphqlRunner() {
  const schema = loadSchema();
  const documents = new Map();

  /** Parses and validates a document once; later calls get the same answer. */
  function prepare(query) {
    let prepared = documents.get(query);
    if (prepared) return prepared;
    try {
      const document = parse(query);
      const errors = validate(schema, document);
      prepared = { document, errors };
    } catch (error) {
      prepared = { document: null, errors: [error instanceof GraphQLError ? error : new GraphQLError(String(error.message))] };
    }
    if (documents.size >= CACHE_LIMIT) documents.delete(documents.keys().next().value);
    documents.set(query, prepared);
    return prepared;
  }

  return {
    schema,

    /** The name of the operation a request would run, or null (for logs and fault matching). */
    operationName(body) {
      if (!body || typeof body.query !== 'string') return null;
      const { document } = prepare(body.query);
      if (!document) return null;
      const operation = getOperationAST(document, body.operationName || undefined);
      return operation && operation.name ? operation.name.value : null;
    },

    /**
     * Answers a request body { query, variables, operationName } with a GraphQL result. Refused
     * documents (syntax or validation) answer { errors } without data, as GraphQL servers do.
     */
    async run(body, context) {
      if (!body || typeof body !== 'object' || Array.isArray(body)) {
        return { errors: [{ message: 'The request body must be a JSON object.' }] };
      }
      if (typeof body.query !== 'string' || !body.query.trim()) {
        return { errors: [{ message: 'Must provide query string.' }] };
      }
      if (body.variables != null && (typeof body.variables !== 'object' || Array.isArray(body.variables))) {
        return { errors: [{ message: 'Variables must be a JSON object.' }] };
      }
      const { document, errors } = prepare(body.query);
      if (errors.length) return { errors: errors.map((e) => e.toJSON()) };
      const result = await execute({
        schema,
        document,
        variableValues: body.variables || {},
        operationName: body.operationName || undefined,
        contextValue: context,
      });
      const answer = {};
      if (result.errors) answer.errors = result.errors.map((e) => e.toJSON());
      if ('data' in result) answer.data = result.data;
      return answer;
    },
  };
}

module.exports = { createGraphqlRunner, loadSchema };
