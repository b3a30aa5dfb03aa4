CREATE TABLE [dbo].[PURTB] (
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [numeric](3, 0) NULL,
	[TB001] [char](4) NOT NULL,
	[TB002] [char](11) NOT NULL,
	[TB003] [char](4) NOT NULL,
	[TB004] [varchar](40) NULL,
	[TB020] [char](1) NULL DEFAULT ('N'),
	[TB021] [char](1) NULL DEFAULT ('N'),
	[TB025] [char](1) NULL DEFAULT ('N'),
	[TB029] [char](4) NULL,
	[TB030] [char](11) NULL,
	[TB039] [char](1) NULL DEFAULT ('N'),
	CONSTRAINT [PK_PURTB] PRIMARY KEY CLUSTERED ([TB001], [TB002], [TB003]) ON [PRIMARY]
) ON [PRIMARY]
GO
