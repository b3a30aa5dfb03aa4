CREATE TABLE [dbo].[COPMB] (
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [numeric](3, 0) NULL,
	[MB001] [varchar](10) NOT NULL,
	[MB002] [varchar](40) NOT NULL,
	[MB003] [varchar](4) NOT NULL,
	[MB004] [varchar](4) NOT NULL,
	[MB007] [char](1) NULL DEFAULT ('N'),
	[MB008] [numeric](20, 6) NULL,
	[MB009] [char](8) NULL,
	[MB010] [char](8) NULL,
	[MB011] [varchar](40) NULL,
	[MB013] [char](1) NULL,
	[MB014] [char](8) NULL,
	[MB017] [char](8) NOT NULL,
	[MB018] [char](8) NULL,
	CONSTRAINT [PK_COPMB] PRIMARY KEY CLUSTERED ([MB001], [MB002], [MB003], [MB004], [MB017]) ON [PRIMARY]
) ON [PRIMARY]
GO
