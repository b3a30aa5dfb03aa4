/* 分類方式: the customers' channels (kind 1), types (2), areas (3, also the stores'), countries (4), routes (5)
   and others (6) */
INSERT INTO CMSMR (MR001,MR002,MR003,COMPANY,CREATOR,CREATE_DATE,FLAG)
VALUES ('1','R','零售','DEMO','ADMIN','{TODAY}',1),
       ('1','W','批發','DEMO','ADMIN','{TODAY}',1),
       ('2','B','企業','DEMO','ADMIN','{TODAY}',1),
       ('3','N1','北區','DEMO','ADMIN','{TODAY}',1),
       ('3','S1','南區','DEMO','ADMIN','{TODAY}',1),
       ('4','TW','台灣','DEMO','ADMIN','{TODAY}',1),
       ('5','A','北部路線','DEMO','ADMIN','{TODAY}',1),
       ('6','Z','其他','DEMO','ADMIN','{TODAY}',1)
