'use strict';
// The documents the desktop client sends, so the tests prove that the schema accepts every one of them
// and answers the shape the client reads. Each is read from the client's own .graphql file.

const fs = require('node:fs');
const path = require('node:path');

const features = path.join(__dirname, '..', '..', '..', 'src', 'features');
const clientDocument = (feature, operation) =>
  fs.readFileSync(path.join(features, feature, `${operation}.graphql`), 'utf8');

const CheckUserProvider = clientDocument('auth', 'CheckUserProvider');
const signIn = clientDocument('auth', 'signIn');
const ValidateUser = clientDocument('auth', 'ValidateUser');
const signOut = clientDocument('auth', 'sign_out');
const userPasswordUpdateMutation = clientDocument('auth', 'userPasswordUpdateMutation');
const ViewerEvents = clientDocument('events', 'ViewerEvents');
const EventData = clientDocument('participants', 'EventData');
const EventLists = clientDocument('participants', 'EventLists');
const InvitationDetailsInvitation = clientDocument('participants', 'InvitationDetailsInvitation');
const InvitationDetailsTicket = clientDocument('participants', 'InvitationDetailsTicket');
const oauthSignInMutation = clientDocument('auth', 'oauthSignInMutation');

const v2CheckIn = clientDocument('checkin', 'v2_check_in');
const undoCheckIn = clientDocument('checkin', 'undo_check_in');

module.exports = {
  CheckUserProvider,
  signIn,
  ValidateUser,
  signOut,
  oauthSignInMutation,
  userPasswordUpdateMutation,
  ViewerEvents,
  EventData,
  EventLists,
  InvitationDetailsInvitation,
  InvitationDetailsTicket,
  v2CheckIn,
  undoCheckIn,
};
