CREATE TABLE [dbo].[MOCTC] (
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [numeric](3, 0) NULL,
	[TC001] [char](4) NOT NULL,
	[TC002] [char](11) NOT NULL,
	[TC003] [char](8) NULL,
	[TC004] [varchar](6) NULL,
	[TC008] [varchar](2) NULL,
	[TC009] [char](1) NULL DEFAULT ('N'),
	[TC011] [char](1) NULL,
	[TC014] [char](8) NULL,
	[TC015] [varchar](10) NULL,
	CONSTRAINT [PK_MOCTC] PRIMARY KEY CLUSTERED ([TC001], [TC002]) ON [PRIMARY]
) ON [PRIMARY]
GO
