CREATE TABLE [dbo].[INVTE] (
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [numeric](3, 0) NULL,
	[TE001] [varchar](20) NOT NULL,
	[TE002] [char](8) NULL,
	[TE004] [char](1) NULL DEFAULT ('N'),
	CONSTRAINT [PK_INVTE] PRIMARY KEY CLUSTERED ([TE001]) ON [PRIMARY]
) ON [PRIMARY]
GO
